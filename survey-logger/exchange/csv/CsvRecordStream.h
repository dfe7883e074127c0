#pragma once

#include "CsvRecordReader.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class QIODevice;

// Reads the records of a UTF-8 CSV file one after another without holding its whole
// text: the file is read and decoded a chunk at a time, and a record that reaches the end
// of the text decoded so far is read again once more of the file is there. Records,
// fields, line numbers and errors are those of CsvRecordReader over the whole text.
class CsvRecordStream
{
public:
    // Bytes read from the file at a time, at the least.
    static constexpr qint64 chunkBytes = 1 << 20;

    // Reads device from its current position to its end.
    explicit CsvRecordStream(QIODevice& device);

    // Reads the next record into fields; false at the end of the file or at a malformed
    // record or a read failure (error() then says why).
    bool next(QStringList* fields);
    // The line on which the record last read starts, counted from 1.
    int recordLine() const { return m_reader.recordLine(); }
    // Why the last call to next() failed; empty at the end of the file.
    QString error() const { return m_error; }

private:
    // Keeps the text from offset from on and adds the next chunk of the file to it (at
    // least as much as is kept, so that a long record is read again only a few times).
    void readMore(qsizetype from);

    QIODevice& m_device;
    QByteArray m_bytes;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    QString m_text;
    CsvRecordReader m_reader{QStringView()};
    QString m_error;
    bool m_atEnd = false;
};
