#pragma once

#include <QString>
#include <QStringList>

// NMEA 0183 version 4 tag blocks: groups such as "\s:SRC,c:1700000000*hh\" written
// before a sentence on a ship's network, each group with a checksum (the exclusive or
// of the characters between its opening backslash and its star). Stripping them leaves
// the sentence as a receiver wrote it.
class NmeaTagBlock
{
public:
    enum class Status
    {
        None,   // the line starts with no tag block
        Valid,  // every group before the sentence is whole and its checksum matches
        Broken, // a group without its closing backslash, without a checksum, or with a
                // checksum that does not match: the line cannot be trusted
    };

    struct Stripped
    {
        Status status = Status::None;
        // The line less its tag blocks; the line unchanged when it has none, empty when
        // a group is broken.
        QString sentence;
        // The parameters of every group, in order ("s:SRC", "c:1700000000").
        QStringList parameters;
    };

    static Stripped strip(const QString& line);
};
