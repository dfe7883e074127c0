#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Reads the records of a CSV text one after another. A record is one line, or more
// when a quoted field holds line breaks. Inside quotes two double quotes give one
// and any other character is kept; outside them a comma ends a field, an unquoted
// field is trimmed of white space, a quote opens a quoted section only where the
// field holds nothing but blanks so far, and after a quoted section everything up to
// the next comma is dropped. One carriage return before a line feed is removed. A
// record that ends with a comma followed by white space alone has the word null as
// its last field. Lines of white space alone are skipped.
class CsvRecordReader
{
public:
    // Reads text whose first line is line firstLine of its file.
    explicit CsvRecordReader(QStringView text, int firstLine = 1);

    // Reads the next record into fields; false at the end of the text or at a
    // malformed record (error() then says why).
    bool next(QStringList* fields);
    // The line on which the record last read starts, counted from 1.
    int recordLine() const { return m_recordLine; }
    // Why the last call to next() failed; empty at the end of the text.
    QString error() const { return m_error; }
    // Offset of the reader in the text, for progress.
    qsizetype position() const { return m_position; }
    // The line of the file at the reader's offset, counted from 1.
    int line() const { return m_line; }

private:
    void takePlainRun(QString& field, bool& onlyBlanks, bool& commaThenBlanks);

    QStringView m_text;
    qsizetype m_position = 0;
    int m_line = 1;
    int m_recordLine = 0;
    QString m_error;
};
