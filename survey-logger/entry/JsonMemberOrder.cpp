/*
 * Lists the member names of the outermost JSON object in written order by scanning the text and
 * counting bracket depth rather than parsing it. Strings are skipped whole, so brackets inside
 * them leave the depth alone.
 */
#include "JsonMemberOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// Reads the JSON string starting at the quote at `pos`; leaves `pos` after it.
QString readString(const QString& text, qsizetype& pos)
{
    const qsizetype start = pos;
    ++pos;
    // A backslash skips the character after it, so an escaped quote does not end the string.
    while (pos < text.size() && text.at(pos) != QLatin1Char('"')) {
        pos += text.at(pos) == QLatin1Char('\\') ? 2 : 1;
    }
    ++pos;
    // Let the JSON parser undo the escapes.
    const QString literal = QStringLiteral("[") + text.mid(start, pos - start) + QLatin1Char(']');
    return QJsonDocument::fromJson(literal.toUtf8()).array().at(0).toString();
}

} // namespace

QStringList JsonMemberOrder::topLevelNames(const QString& jsonText)
{
    QStringList names;
    int depth = 0;
    bool expectName = false;
    for (qsizetype pos = 0; pos < jsonText.size();) {
        const QChar c = jsonText.at(pos);
        if (c == QLatin1Char('"')) {
            const QString value = readString(jsonText, pos);
            if (depth == 1 && expectName) {
                names << value;
                expectName = false;
            }
            continue;
        }
        if (c == QLatin1Char('{') || c == QLatin1Char('[')) {
            ++depth;
            // A name is expected right after the outer brace and after each comma at depth 1, and
            // the first string taken clears that, so string values are not listed:
            // {"a":["x"],"b":"z"} gives a, b.
            expectName = depth == 1 && c == QLatin1Char('{');
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 1) {
            expectName = true;
        }
        ++pos;
    }
    return names;
}
