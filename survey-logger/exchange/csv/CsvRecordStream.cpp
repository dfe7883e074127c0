#include "CsvRecordStream.h"

#include <QIODevice>

CsvRecordStream::CsvRecordStream(QIODevice& device) : m_device(device) {}

bool CsvRecordStream::next(QStringList* fields)
{
    for (;;) {
        const qsizetype start = m_reader.position();
        const int line = m_reader.line();
        const bool read = m_reader.next(fields);
        // A record that ends before the text read so far does is whole. One that reaches
        // its end (the text ends, or ends inside quotes) may go on in the next chunk.
        if (m_atEnd || (read && m_reader.position() < m_text.size())) {
            m_error = m_reader.error();
            return read;
        }
        readMore(start);
        m_reader = CsvRecordReader(m_text, line);
        if (!m_error.isEmpty()) {
            return false;
        }
    }
}

void CsvRecordStream::readMore(qsizetype from)
{
    const qsizetype kept = m_text.size() - from;
    m_bytes.resize(qMax<qint64>(chunkBytes, kept));
    const qint64 got = m_device.read(m_bytes.data(), m_bytes.size());
    if (got < 0) {
        m_error = QStringLiteral("cannot read the file: ") + m_device.errorString();
        m_atEnd = true;
        return;
    }
    m_bytes.truncate(got);
    m_atEnd = got == 0;
    m_text = m_text.sliced(from) + m_decoder.decode(m_bytes);
    if (m_decoder.hasError()) {
        m_error = QStringLiteral("the file is not UTF-8 text");
    }
}
