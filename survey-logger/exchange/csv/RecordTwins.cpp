/*
 * Turns each record's date, second and type into one 64-bit key. The first reading collects every
 * key, and sorting them shows which keys are shared. The second reading keeps full records only
 * for those shared keys. decide then handles the keys in ascending order: exact copies become
 * Skip, later differing USER records become Move to the next free second of their type, and
 * differing GPS or DEL records fail. The importer looks up treatments by line, and notes come out
 * sorted by line.
 */
#include "RecordTwins.h"

#include "store/ObservationSchema.h"
#include "store/StoredMoment.h"

#include <algorithm>

#include <QDate>
#include <QTime>

namespace {

// The record types in the order of their codes in a key.
const char* const typeNames[] = {"USER", "GPS", "DEL"};
constexpr qint64 typeCount = 3;
constexpr qint64 secondsPerDay = 86400;

int csvPositionOf(const char* column)
{
    return ObservationSchema::column(QString::fromLatin1(column))->csvPosition;
}

// A key: the second (Julian day and second of the day) and the type, in one number that
// the next second of the same type follows by typeCount.
qint64 keyOf(const QDate& date, const QTime& time, qint64 type)
{
    // Milliseconds are dropped. For example, Julian day J at 00:00:05 as GPS (code 1) gives
    // (J*86400+5)*3+1. The same second's USER key is one less, and the next second's GPS key is
    // three more.
    return (date.toJulianDay() * secondsPerDay + time.msecsSinceStartOfDay() / 1000) * typeCount +
           type;
}

qint64 typeOf(qint64 key)
{
    return key % typeCount;
}

QDate dateOf(qint64 key)
{
    return QDate::fromJulianDay(key / typeCount / secondsPerDay);
}

QTime timeOf(qint64 key)
{
    // The key divided by typeCount, modulo secondsPerDay, is the second of the day, always below
    // 86400, so it fits an int.
    return QTime(0, 0).addSecs(static_cast<int>(key / typeCount % secondsPerDay));
}

QString dateText(qint64 key)
{
    return dateOf(key).toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(qint64 key)
{
    return timeOf(key).toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

RecordTwins::RecordTwins()
    : m_date(csvPositionOf("date")), m_time(csvPositionOf("time")), m_type(csvPositionOf("type"))
{
}

qint64 RecordTwins::keyOf(const QStringList& fields) const
{
    // The record check has found a date, a time and a type of the table's forms.
    qint64 type = 0;
    // The search stops at the last code, so a type that is neither USER nor GPS gets DEL's code.
    while (type + 1 < typeCount && fields.at(m_type) != QLatin1String(typeNames[type])) {
        ++type;
    }
    return ::keyOf(StoredMoment::dateOf(fields.at(m_date)), StoredMoment::timeOf(fields.at(m_time)),
                   type);
}

QString RecordTwins::describe(qint64 key)
{
    return QString::fromLatin1(typeNames[typeOf(key)]) + QStringLiteral(" records of ") +
           dateText(key) + QLatin1Char(' ') + timeText(key);
}

void RecordTwins::addKey(const QStringList& fields)
{
    m_keys.push_back(keyOf(fields));
}

bool RecordTwins::found()
{
    // Sorting brings equal keys together, and it is also needed for the binary_search in
    // nextFreeSecond. A run of three equal keys inserts the same key twice, which the set absorbs.
    std::sort(m_keys.begin(), m_keys.end());
    for (auto it = std::adjacent_find(m_keys.begin(), m_keys.end()); it != m_keys.end();
         it = std::adjacent_find(it + 1, m_keys.end())) {
        m_shared.insert(*it);
    }
    return !m_shared.isEmpty();
}

void RecordTwins::addRecord(const QStringList& fields, int line)
{
    const qint64 key = keyOf(fields);
    // Records of unshared keys are not kept, so only twins are held in memory.
    if (m_shared.contains(key)) {
        m_twins[key].append({line, fields});
    }
}

StoreResult RecordTwins::decide()
{
    // Key by key in time order, so that a record moved on finds the seconds taken by those
    // moved before it.
    QList<qint64> keys = m_twins.keys();
    // QHash keys have no order. Sorting puts them in time order, with the type as the lowest part.
    std::sort(keys.begin(), keys.end());
    for (const qint64 key : keys) {
        const StoreResult decided = decideKey(key, *m_twins.constFind(key));
        if (!decided.ok()) {
            return decided;
        }
    }
    m_twins.clear();
    return {};
}

StoreResult RecordTwins::decideKey(qint64 key, const QList<Record>& records)
{
    // distinct holds the first record of each differing field list, in file order. A copy
    // therefore points at the line of the record it equals, not always at the key's first line.
    QList<const Record*> distinct;
    for (const Record& record : records) {
        const auto same =
            std::find_if(distinct.cbegin(), distinct.cend(), [&record](const Record* earlier) {
                return earlier->fields == record.fields;
            });
        if (same == distinct.cend()) {
            distinct.append(&record);
            continue;
        }
        Treatment copy;
        copy.sameAs = (*same)->line;
        copy.note =
            QStringLiteral("line %1 is a copy of line %2, every field the same: stored once")
                .arg(record.line)
                .arg(copy.sameAs);
        m_treatments.insert(record.line, copy);
    }
    // Type code 0 is USER. Any other type with two differing records fails, naming the first two.
    if (distinct.size() > 1 && typeOf(key) != 0) {
        return StoreResult::failure(
            QStringLiteral("lines %1 and %2 are %3 with other values; a second holds one %4 "
                           "record")
                .arg(distinct.at(0)->line)
                .arg(distinct.at(1)->line)
                .arg(describe(key), QString::fromLatin1(typeNames[typeOf(key)])));
    }
    for (qsizetype i = 1; i < distinct.size(); ++i) {
        // Each later record takes its own second, and m_movedTo keeps two moves apart. For
        // example, three differing USER records at 10:00:00, with a file USER at 10:00:01, go to
        // 10:00:00, 10:00:02 and 10:00:03.
        const qint64 free = nextFreeSecond(key);
        m_movedTo.insert(free);
        Treatment moved;
        moved.kind = Treatment::Kind::Move;
        moved.sameAs = distinct.first()->line;
        moved.date = dateText(free);
        moved.time = timeText(free);
        moved.note = QStringLiteral("lines %1 and %2 are %3: line %2 stored at %4 %5, the next "
                                    "free second")
                         .arg(moved.sameAs)
                         .arg(distinct.at(i)->line)
                         .arg(describe(key), moved.date, moved.time);
        m_treatments.insert(distinct.at(i)->line, moved);
    }
    return {};
}

qint64 RecordTwins::nextFreeSecond(qint64 key) const
{
    // Adding typeCount steps to the same type one second on. The step crosses midnight through the
    // Julian day, so 23:59:59 moves to 00:00:00 of the next day.
    qint64 next = key + typeCount;
    while (std::binary_search(m_keys.begin(), m_keys.end(), next) || m_movedTo.contains(next)) {
        next += typeCount;
    }
    return next;
}

const RecordTwins::Treatment* RecordTwins::treatmentOf(int line) const
{
    if (m_treatments.isEmpty()) {
        return nullptr;
    }
    const auto found = m_treatments.constFind(line);
    return found == m_treatments.cend() ? nullptr : &found.value();
}

QStringList RecordTwins::notes() const
{
    // The treatments are sorted so that notes read in file order.
    QList<int> lines = m_treatments.keys();
    std::sort(lines.begin(), lines.end());
    QStringList notes;
    for (const int line : lines) {
        notes << m_treatments.value(line).note;
    }
    return notes;
}
