/*
 * Formats values as CSV fields and lines. A field is quoted, with its inner double quotes doubled,
 * only when it holds a quote, comma, CR or LF; a null value becomes the bare word null.
 * appendUtf8Field applies the same rule to raw UTF-8 bytes, and rawLine joins texts that are
 * already fields.
 */
#include "CsvFormat.h"

#include <QLocale>

namespace {

QString textOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Shortest text that reads back to the same double, independent of the locale: 0.1 gives
        // "0.1", not "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

bool needsQuotes(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char(',') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n')) {
            return true;
        }
    }
    return false;
}

} // namespace

QString CsvFormat::field(const QVariant& value)
{
    // Checked before the type, so a null double gives null rather than 0.
    if (value.isNull()) {
        return QStringLiteral("null");
    }
    QString text = textOf(value);
    if (!needsQuotes(text)) {
        return text;
    }
    // a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString CsvFormat::line(const QVariantList& values)
{
    QString text;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += QLatin1Char(',');
        }
        text += field(values.at(i));
    }
    return text + QLatin1Char('\n');
}

void CsvFormat::appendUtf8Field(QByteArray& out, QByteArrayView text)
{
    bool quoted = false;
    for (const char c : text) {
        // The bytes tested are ASCII, and UTF-8 never uses them inside a multi-byte character, so
        // this matches the QString test of needsQuotes.
        if (c == '"' || c == ',' || c == '\r' || c == '\n') {
            quoted = true;
            break;
        }
    }
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

QString CsvFormat::rawLine(const QStringList& texts)
{
    // Nothing is quoted here: a comma inside one of the texts would split that field in two.
    return texts.join(QLatin1Char(',')) + QLatin1Char('\n');
}
