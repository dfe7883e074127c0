// An esasLookups.json of the configuration folder laid over the built-in ESAS lookups,
// read from a real file as the ESAS export does, and the same text laid over directly.
// A refused file leaves the lookups as they were.
#include "exchange/effort/EsasLookups.h"
#include "FuzzEnvironment.h"

namespace {

bool same(const EsasLookups& a, const EsasLookups& b)
{
    return a.species == b.species && a.age == b.age && a.sex == b.sex && a.plumage == b.plumage &&
           a.behaviour == b.behaviour && a.association == b.association && a.bins == b.bins &&
           a.binsInsideStrip == b.binsInsideStrip && a.distanceBins == b.distanceBins &&
           a.flying == b.flying;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    static const EsasLookups builtIn;
    const QByteArray text = FuzzEnvironment::bytesOf(data, size);
    environment.writeFile(QStringLiteral("config/esasLookups.json"), text);
    EsasLookups fromFolder = builtIn;
    QString error;
    const bool read = fromFolder.overlayFolder(environment.path(QStringLiteral("config")), &error);
    EsasLookups direct = builtIn;
    const bool laid = direct.overlay(text, &error);
    FuzzEnvironment::require(read == laid, "the file and its text read differently");
    FuzzEnvironment::require(laid || same(direct, builtIn), "a refused file changed the lookups");
    FuzzEnvironment::require(same(direct, fromFolder), "the file and its text give other lookups");
    return 0;
}
