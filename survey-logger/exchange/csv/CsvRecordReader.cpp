/*
 * Splits CSV text into records: next() walks the text from m_position, building one field at a
 * time with four flags (quotedField, inQuotes, onlyBlanks, commaThenBlanks), and hands each run of
 * ordinary unquoted characters to takePlainRun, which copies it as one slice. m_line goes up on
 * every line feed, inside quotes too, so recordLine() and line() stay line numbers of the file
 * from one call to the next.
 */
#include "CsvRecordReader.h"

namespace {

bool isBlank(QChar c)
{
    return c.isSpace();
}

// The characters that end or change an unquoted field.
bool isSpecial(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('"');
}

} // namespace

CsvRecordReader::CsvRecordReader(QStringView text, int firstLine) : m_text(text), m_line(firstLine)
{
}

bool CsvRecordReader::next(QStringList* fields)
{
    fields->clear();
    m_error.clear();
    // Each pass of this loop reads one record from m_position; it repeats only when the record was
    // a blank line.
    while (m_position < m_text.size()) {
        m_recordLine = m_line;
        QString field;
        bool quotedField = false; // the field had a quoted section
        bool inQuotes = false;
        bool onlyBlanks = true; // the record so far holds white space alone
        bool commaThenBlanks = false;
        for (;;) {
            if (m_position >= m_text.size()) {
                if (inQuotes) {
                    m_error = QStringLiteral("a quoted field is not closed before the end of "
                                             "the file");
                    return false;
                }
                break;
            }
            // Fast path, taken only before any quote in the field; special characters, and
            // everything after a quoted section, go through the step-by-step path below.
            if (!inQuotes && !quotedField && !isSpecial(m_text.at(m_position))) {
                takePlainRun(field, onlyBlanks, commaThenBlanks);
                continue;
            }
            const QChar c = m_text.at(m_position++);
            if (inQuotes) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside quotes gives one, so "a""b" reads as a"b.
                    if (m_position < m_text.size() && m_text.at(m_position) == QLatin1Char('"')) {
                        field += c;
                        ++m_position;
                    } else {
                        inQuotes = false;
                    }
                } else {
                    if (c == QLatin1Char('\n')) {
                        ++m_line;
                    }
                    field += c;
                }
                continue;
            }
            if (c == QLatin1Char('\n')) {
                ++m_line;
                break;
            }
            // The CR is skipped and the LF closes the record on the next pass; a lone CR stays in
            // the field and is trimmed like other white space.
            if (c == QLatin1Char('\r') && m_position < m_text.size() &&
                m_text.at(m_position) == QLatin1Char('\n')) {
                continue; // the carriage return of a CR LF line end
            }
            // A comma is not blank, so a line ",," is not skipped: it gives "", "" and, through
            // commaThenBlanks, "null".
            if (!isBlank(c)) {
                onlyBlanks = false;
            }
            if (c == QLatin1Char(',')) {
                *fields << (quotedField ? field : field.trimmed());
                field.clear();
                quotedField = false;
                commaThenBlanks = true;
                continue;
            }
            if (!isBlank(c)) {
                commaThenBlanks = false;
            }
            if (quotedField) {
                continue; // characters after a quoted section are dropped
            }
            // A quote opens a section only after blanks alone: ` "x"` reads as x, while a"b keeps
            // the quote as text.
            if (c == QLatin1Char('"') && field.trimmed().isEmpty()) {
                field.clear();
                quotedField = true;
                inQuotes = true;
                commaThenBlanks = false;
                continue;
            }
            field += c;
        }
        // A line holding only `""` is kept, because quotedField is set.
        if (onlyBlanks && fields->isEmpty() && !quotedField) {
            continue; // a blank line
        }
        *fields << (quotedField ? field : field.trimmed());
        // For example "a, " gives a and null, while "a,""" gives a and an empty field, because
        // opening the quotes cleared the flag.
        if (commaThenBlanks) {
            fields->last() = QStringLiteral("null");
        }
        return true;
    }
    return false;
}

void CsvRecordReader::takePlainRun(QString& field, bool& onlyBlanks, bool& commaThenBlanks)
{
    // A run of ordinary characters of an unquoted field, taken at once.
    const qsizetype start = m_position;
    bool blanksOnly = true;
    while (m_position < m_text.size() && !isSpecial(m_text.at(m_position))) {
        blanksOnly = blanksOnly && isBlank(m_text.at(m_position));
        ++m_position;
    }
    field += m_text.sliced(start, m_position - start);
    // A run of blanks after a comma leaves commaThenBlanks set, so blanks alone still end with
    // null.
    if (!blanksOnly) {
        onlyBlanks = false;
        commaThenBlanks = false;
    }
}
