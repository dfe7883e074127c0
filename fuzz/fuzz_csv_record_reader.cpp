// The CSV record reader on any text: it ends, moves forward with every record, and
// gives each record at least one field. Then the same input, cut into records (at
// U+001E) and fields (at U+001F), is written the way an export writes fields and read
// back: records the format can carry unchanged (no field with white space at its ends,
// none that is the word null, no empty last field) must come back exactly.
#include "exchange/csv/CsvFormat.h"
#include "exchange/csv/CsvRecordReader.h"
#include "FuzzEnvironment.h"

namespace {

void readAnyText(const QString& text)
{
    CsvRecordReader reader(text);
    QStringList fields;
    qsizetype before = reader.position();
    int line = 0;
    while (reader.next(&fields)) {
        FuzzEnvironment::require(!fields.isEmpty(), "a record without fields");
        FuzzEnvironment::require(reader.position() > before, "a record that reads nothing");
        FuzzEnvironment::require(reader.recordLine() > line, "a record line that goes back");
        before = reader.position();
        line = reader.recordLine();
    }
    FuzzEnvironment::require(reader.position() <= text.size(), "reading past the end");
}

bool carriedUnchanged(const QStringList& fields)
{
    if (fields.last().isEmpty()) {
        return false;
    }
    for (const QString& field : fields) {
        if (field != field.trimmed() || field == QLatin1String("null")) {
            return false;
        }
    }
    return true;
}

void roundTrip(const QString& input)
{
    QList<QStringList> records;
    QString text;
    for (const QString& record : input.split(QChar(0x1e))) {
        const QStringList fields = record.split(QChar(0x1f));
        if (!carriedUnchanged(fields)) {
            continue;
        }
        QVariantList values;
        for (const QString& field : fields) {
            values << field;
        }
        text += CsvFormat::line(values);
        records << fields;
    }
    CsvRecordReader reader(text);
    QStringList fields;
    for (const QStringList& written : std::as_const(records)) {
        FuzzEnvironment::require(reader.next(&fields), "a written record is missing");
        FuzzEnvironment::require(fields == written, "a record read back differs");
    }
    FuzzEnvironment::require(!reader.next(&fields) && reader.error().isEmpty(),
                             "more read back than written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    const QString text = QString::fromUtf8(FuzzEnvironment::bytesOf(data, size));
    readAnyText(text);
    roundTrip(text);
    return 0;
}
