#pragma once

#include "store/StoreResult.h"

#include <vector>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The records of an observations file that share their date, time and type, the key of a
// stored row, and what the import does with each so that no record is merged into another:
// - a record whose every field equals an earlier one's is a copy of it and is stored once
//   (it holds nothing the first does not; storing it again would count its birds twice);
// - "USER" records of one key that differ are all kept as keyed entry keeps two sightings
//   of the same second: the later ones, in file order, move on to the next second that no
//   "USER" record of the file holds;
// - "GPS" or "DEL" records of one key that differ refuse the file, naming both lines: a
//   track point stands for the position of its second and a deleted row for the row it
//   was, neither can move.
// The file is read once for the keys of every checked record (found() says whether any is
// shared), again only when one is for the records of the shared keys, and decide() then says
// what happens to each of those; the rest are stored as they stand.
class RecordTwins
{
public:
    struct Treatment
    {
        enum class Kind
        {
            Skip, // a copy of sameAs: stored once
            Move, // stored at date and time, the next free second after sameAs's
        };
        Kind kind = Kind::Skip;
        int sameAs = 0; // the line of the earlier record of its key
        QString date;
        QString time;
        QString note; // what happens to the record, said for the user
    };

    RecordTwins();

    // First reading: the key of a record that passed the record check.
    void addKey(const QStringList& fields);
    // After the first reading: whether any key is held by more than one record.
    bool found();
    // Second reading, only when found(): every record again with the line it starts on.
    void addRecord(const QStringList& fields, int line);
    // After the second reading: a failure naming two lines of a key that cannot be kept twice.
    StoreResult decide();

    // What happens to the record starting on line; null when it is stored as it stands.
    const Treatment* treatmentOf(int line) const;
    // The notes of every record treated, by line.
    QStringList notes() const;

private:
    struct Record
    {
        int line;
        QStringList fields;
    };

    qint64 keyOf(const QStringList& fields) const;
    static QString describe(qint64 key);
    qint64 nextFreeSecond(qint64 key) const;
    StoreResult decideKey(qint64 key, const QList<Record>& records);

    int m_date;
    int m_time;
    int m_type;
    std::vector<qint64> m_keys; // every record's key; sorted by found()
    QSet<qint64> m_shared;
    QHash<qint64, QList<Record>> m_twins;
    QSet<qint64> m_movedTo;
    QHash<int, Treatment> m_treatments;
};
