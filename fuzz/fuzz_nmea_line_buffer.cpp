// The byte stream of a receiver, cut into pieces whose sizes the input's own bytes
// choose, through the line buffer and then, line by line, through the tag-block stripping
// and the decoder as the receivers do. Lines come out whole: no line end and no empty
// line in them, and never more pending bytes than the limit.
#include "FuzzEnvironment.h"
#include "position/NmeaDecoder.h"
#include "position/NmeaLineBuffer.h"
#include "position/NmeaStreamLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment::instance();
    static const QDateTime now(QDate(2024, 5, 1), QTime(14, 15, 9), Qt::UTC);
    const QByteArray stream = FuzzEnvironment::bytesOf(data, size);
    NmeaLineBuffer buffer;
    qsizetype at = 0;
    while (at < stream.size()) {
        // The byte at the cut says how long the piece is: 1 to 64 bytes.
        const qsizetype piece = 1 + (uchar(stream.at(at)) % 64);
        const QStringList lines = buffer.append(stream.mid(at, piece));
        at += piece;
        for (const QString& line : lines) {
            FuzzEnvironment::require(!line.isEmpty(), "an empty line");
            FuzzEnvironment::require(!line.contains(QLatin1Char('\n')) &&
                                         !line.contains(QLatin1Char('\r')),
                                     "a line end inside a line");
            const NmeaStreamLine read = NmeaStreamLine::read(line);
            if (read.kind() == NmeaStreamLine::Kind::Position) {
                FuzzEnvironment::require(isNmeaPositionSentence(read.sentence()) ||
                                             isNmeaPrecisionSentence(read.sentence()),
                                         "a line for the decoder that is no position or "
                                         "precision sentence");
                parseNmeaSentence(read.sentence(), now);
            }
        }
        FuzzEnvironment::require(buffer.pendingBytes() <= NmeaLineBuffer::maxPartialLine,
                                 "more pending bytes than the limit");
    }
    buffer.clear();
    FuzzEnvironment::require(buffer.pendingBytes() == 0, "bytes left after clear");
    return 0;
}
