// An ESAS submission file checked against the built-in table schemas, as before an
// export is handed in. Every problem names a line of the file, or 0 for the file as a
// whole, and the problems come in line order.
#include "exchange/esas/EsasFileCheck.h"
#include "FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static const EsasFileCheck check;
    FuzzEnvironment::require(check.schemaError().isEmpty(), "the built-in schemas do not load");
    const QByteArray file = FuzzEnvironment::bytesOf(data, size);
    const int lines = int(file.count('\n')) + 1;
    int previous = 0;
    for (const EsasFileCheck::Problem& problem : check.check(file)) {
        FuzzEnvironment::require(problem.line >= previous && problem.line <= lines,
                                 "a problem on a line the file does not have, or out of order");
        FuzzEnvironment::require(!problem.text.isEmpty(), "a problem without a text");
        previous = problem.line;
    }
    return 0;
}
