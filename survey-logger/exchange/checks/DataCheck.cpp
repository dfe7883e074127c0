#include "DataCheck.h"

#include "exchange/effort/Geodesy.h"
#include "exchange/effort/ReadOnlyDatabase.h"
#include "exchange/effort/StoredFixColumns.h"
#include "exchange/effort/UtcRowReader.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

constexpr double metresPerNauticalMile = 1852.0;

// One stored row, as text by column name.
struct Row
{
    qint64 rowId = 0;
    qint64 sequence = 0; // its place in the pass's order
    QStringList values;
    std::optional<qint64> moment; // UTC seconds, or local ones without a zone offset
    std::optional<Geodesy::Point> position;

    QString operator[](const char* column) const
    {
        static const QStringList names =
            ObservationSchema::columnNames() + ObservationSchema::fixColumnNames();
        return values.value(names.indexOf(QLatin1String(column))).trimmed();
    }
    bool isFix() const { return (*this)["type"] == QLatin1String("GPS"); }
    bool isSighting() const { return (*this)["type"] == QLatin1String("USER"); }
    bool onTransect() const { return (*this)["on_off_transect"] == QLatin1String("ON"); }
};

struct Fix
{
    qint64 moment = 0;
    Geodesy::Point position;
};

std::optional<double> coordinate(const QString& text, double limit)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && std::abs(value) <= limit ? std::optional<double>(value)
                                                                  : std::nullopt;
}

// The columns read after the reader's leading ones: the row id, those of the schema, then
// the fix's quality (fixColumns: as the file holds them).
QStringList columnsRead(const QStringList& fixColumns)
{
    return QStringList{QStringLiteral("rowid")} + ObservationSchema::columnNames() + fixColumns;
}

Row rowOf(const SqliteStatement& statement, std::optional<qint64> utc)
{
    constexpr int first = UtcRowReader::leadingColumns;
    Row row;
    row.rowId = statement.integer(first);
    for (int i = first + 1; i < statement.columnCount(); ++i) {
        row.values << QString::fromUtf8(statement.utf8(i));
    }
    row.moment = utc;
    if (!row.moment) {
        row.moment = UtcRowReader::utcOf(row["date"], row["time"], QStringLiteral("Z"));
    }
    const std::optional<double> latitude = coordinate(row["latitude_wgs84"], 90);
    const std::optional<double> longitude = coordinate(row["longitude_wgs84"], 180);
    if (latitude && longitude) {
        row.position = Geodesy::Point{*latitude, *longitude};
    }
    return row;
}

QString duration(qint64 seconds)
{
    return seconds >= 120 ? QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60)
                          : QStringLiteral("%1 s").arg(seconds);
}

bool inList(const QString& value, int last)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= 0 && number <= last && QString::number(number) == value;
}

// The state of one pass over the rows in time order.
class Pass
{
public:
    Pass(const DataCheckBounds& bounds, const QSet<QString>& validSpecies,
         DataCheck::Grouping grouping)
        : m_bounds(bounds), m_validSpecies(validSpecies),
          m_groupTrackPoints(grouping == DataCheck::Grouping::TrackPointRuns)
    {
    }

    void take(Row row)
    {
        row.sequence = ++m_rowsSeen;
        if (row["date"] != m_day) {
            startDay(row["date"]);
        }
        m_fixesSeen += row.isFix() ? 1 : 0;
        checkRecordNumber(row);
        if (row.onTransect()) {
            checkSurvey(row);
        }
        checkFixAge(row);
        if (row.isFix()) {
            takeFix(row);
        } else if (row.isSighting()) {
            checkSighting(row);
        }
    }

    QList<DataCheck::Finding> finish()
    {
        for (const Row& sighting : m_waiting) {
            checkAgainstTrack(sighting, std::nullopt);
        }
        m_waiting.clear();
        startDay(QString());
        // In the order of the rows, each row's findings in the order found.
        QList<qsizetype> order(m_findings.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            return m_sequences.at(a) < m_sequences.at(b);
        });
        QList<DataCheck::Finding> sorted;
        for (const qsizetype index : std::as_const(order)) {
            sorted << m_findings.at(index);
        }
        return sorted;
    }

private:
    // A finding; one that the track point before had too extends that one's group (when
    // grouping).
    void add(const Row& row, DataCheck::Level level, const QString& text)
    {
        if (row.isFix() && m_groupTrackPoints) {
            const auto open = m_openGroups.find(text);
            if (open != m_openGroups.end() && open->second == m_fixesSeen - 1) {
                DataCheck::Finding& group = m_findings[open->first];
                ++group.repeats;
                group.untilTime = row["time"];
                open->second = m_fixesSeen;
                return;
            }
            m_openGroups[text] = {m_findings.size(), m_fixesSeen};
        }
        m_findings.append(
            {row["date"], row["time"], row["record"], row["type"], level, text, 0, {}, row.rowId});
        m_sequences.append(row.sequence);
    }

    void checkSurvey(const Row& row)
    {
        using Level = DataCheck::Level;
        const bool sighting = row.isSighting();
        if (!row.isFix() && !sighting) {
            return;
        }
        if (row["transect"].isEmpty()) {
            add(row, Level::Error, QStringLiteral("on transect without a transect"));
        }
        if (row["tx_width"].isEmpty()) {
            add(row, Level::Error, QStringLiteral("on transect without a transect width"));
        }
        if (row["port_observer"].isEmpty() && row["starboard_observer"].isEmpty()) {
            add(row, Level::Error, QStringLiteral("on transect without an observer"));
        }
        if (row["beaufort"].isEmpty()) {
            add(row, Level::Error, QStringLiteral("on transect without a Beaufort"));
        } else if (!inList(row["beaufort"], 12)) {
            add(row, Level::Error,
                QStringLiteral("Beaufort \"%1\" is not 0 to 12").arg(row["beaufort"]));
        }
        for (const char* side : {"port_condition", "starboard_condition"}) {
            if (!row[side].isEmpty() && !inList(row[side], 5)) {
                add(row, Level::Error,
                    QStringLiteral("%1 \"%2\" is not 0 to 5")
                        .arg(QString::fromLatin1(side).replace('_', ' '), row[side]));
            }
        }
    }

    // The position a row took was that old at its stamp (by the fix's arrival).
    void checkFixAge(const Row& row)
    {
        bool ok = false;
        const qint64 age = row["fix_age"].toLongLong(&ok);
        if (ok && age > m_bounds.fixAgeSeconds && (row.isFix() || row.isSighting())) {
            add(row, DataCheck::Level::Warning,
                QStringLiteral("position older than %1 s at the stamp")
                    .arg(m_bounds.fixAgeSeconds));
        }
    }

    // The rows of another local date begin: the sightings after the last track point of the
    // day before, or of a day without one, are told, and the record numbers and track of
    // the new day start afresh.
    void startDay(const QString& day)
    {
        for (const Row& sighting : std::as_const(m_beforeDaysTrack)) {
            add(sighting, DataCheck::Level::Warning,
                QStringLiteral("sighting on a day without track points"));
        }
        for (const Row& sighting : std::as_const(m_afterDaysTrack)) {
            add(sighting, DataCheck::Level::Warning,
                QStringLiteral("sighting after the day's last track point (%1)").arg(m_dayLastFix));
        }
        m_beforeDaysTrack.clear();
        m_afterDaysTrack.clear();
        m_day = day;
        m_dayHasFix = false;
        m_dayLastFix.clear();
        m_dayRecords.clear();
    }

    // Sightings wait for the day's next track point: before its first one, or after its
    // latest one when none follows before the day's end.
    void placeOnDaysTrack(const Row& sighting)
    {
        (m_dayHasFix ? m_afterDaysTrack : m_beforeDaysTrack).append(sighting);
    }

    // Two rows of a day (sightings or track points; deleted rows aside) with one record
    // number: the later one is told, with the time of the first.
    void checkRecordNumber(const Row& row)
    {
        const QString record = row["record"];
        if (record.isEmpty() || (!row.isFix() && !row.isSighting())) {
            return;
        }
        const auto first = m_dayRecords.constFind(record);
        if (first == m_dayRecords.constEnd()) {
            m_dayRecords.insert(record, row["time"] + QLatin1Char(' ') + row["type"]);
            return;
        }
        add(row, DataCheck::Level::Warning,
            QStringLiteral("record number %1 is also that of the row of %2").arg(record, *first));
    }

    void takeFix(const Row& row)
    {
        if (!row.position || !row.moment) {
            return;
        }
        for (const Row& sighting : std::as_const(m_beforeDaysTrack)) {
            add(sighting, DataCheck::Level::Warning,
                QStringLiteral("sighting before the day's first track point (%1)")
                    .arg(row["time"]));
        }
        m_beforeDaysTrack.clear();
        m_dayHasFix = true;
        m_dayLastFix = row["time"];
        m_afterDaysTrack.clear();
        const Fix fix{*row.moment, *row.position};
        if (m_lastFix) {
            checkStep(row, *m_lastFix, fix);
        }
        for (const Row& sighting : m_waiting) {
            checkAgainstTrack(sighting, fix);
        }
        m_waiting.clear();
        m_lastFix = fix;
        m_lastFixOnTransect = row.onTransect();
    }

    void checkStep(const Row& row, const Fix& before, const Fix& fix)
    {
        const qint64 seconds = fix.moment - before.moment;
        const double metres = Geodesy::metresBetween(before.position, fix.position);
        if (seconds > m_bounds.gapSeconds && row.onTransect() && m_lastFixOnTransect) {
            add(row, DataCheck::Level::Warning,
                QStringLiteral("no track point for %1 while on transect").arg(duration(seconds)));
        }
        const double knots =
            seconds > 0 ? metres / metresPerNauticalMile * 3600.0 / double(seconds) : 0;
        if ((seconds > 0 && knots > m_bounds.jumpKnots) || (seconds == 0 && metres > 1)) {
            add(row, DataCheck::Level::Warning,
                QStringLiteral("the position jumps %1 km in %2 s (%3 kn)")
                    .arg(metres / 1000, 0, 'f', 1)
                    .arg(seconds)
                    .arg(knots, 0, 'f', 0));
        }
    }

    void checkSighting(const Row& row)
    {
        using Level = DataCheck::Level;
        placeOnDaysTrack(row);
        if (!row.position) {
            add(row, Level::Error, QStringLiteral("sighting without a position"));
        } else {
            m_waiting.append(row);
        }
        const QString count = row["count"];
        if (count.isEmpty()) {
            add(row, Level::Error, QStringLiteral("sighting without a count"));
        } else if (count.toDouble() == 0) {
            add(row, Level::Error, QStringLiteral("sighting with a count of %1").arg(count));
        }
        const QString species = row["species"].toUpper();
        if (!m_validSpecies.isEmpty() && !m_validSpecies.contains(species)) {
            add(row, Level::Warning,
                QStringLiteral("species \"%1\" is not in the validation list").arg(row["species"]));
        }
        checkBin(row);
        checkTwice(row);
    }

    void checkBin(const Row& row)
    {
        if (!row.onTransect()) {
            return;
        }
        const QString bin = row["bin"];
        if (bin.isEmpty()) {
            add(row, DataCheck::Level::Error, QStringLiteral("sighting on transect without a bin"));
            return;
        }
        const auto edge = m_bounds.binOuterMetres.constFind(bin);
        bool ok = false;
        const double width = row["tx_width"].toDouble(&ok);
        if (edge != m_bounds.binOuterMetres.constEnd() && ok && edge.value() > width) {
            add(row, DataCheck::Level::Warning,
                QStringLiteral("bin %1 reaches %2 m, beyond the transect width of %3 m")
                    .arg(bin)
                    .arg(edge.value())
                    .arg(row["tx_width"]));
        }
    }

    // The same sighting stored again a second later: every value the same but the time.
    void checkTwice(const Row& row)
    {
        static const QStringList names = ObservationSchema::columnNames();
        static const QList<qsizetype> stamps{names.indexOf(QLatin1String("time")),
                                             names.indexOf(QLatin1String("gps_time")),
                                             names.indexOf(QLatin1String("record"))};
        // The fix's quality belongs to the stamp too: only the schema's columns compare.
        QStringList values = row.values.mid(0, names.size());
        for (const qsizetype column : stamps) {
            values[column].clear();
        }
        if (m_lastSighting && row.moment && m_lastSighting->first &&
            *row.moment - *m_lastSighting->first == 1 && m_lastSighting->second == values) {
            add(row, DataCheck::Level::Warning,
                QStringLiteral("the same as the sighting a second before (Return pressed twice?)"));
        }
        m_lastSighting = {row.moment, values};
    }

    // A sighting's distance from the track at its time: the track between the fixes before
    // and after it, or the nearer one of them where the other is missing or too far. A fix
    // counts on its side only when it lies on that side in time, within the gap bound.
    void checkAgainstTrack(const Row& sighting, const std::optional<Fix>& after)
    {
        if (!sighting.moment) {
            return; // no moment to find the track at
        }
        const qint64 at = *sighting.moment;
        std::optional<Geodesy::Point> track;
        const auto within = [this](qint64 earlier, qint64 later) {
            return earlier <= later && later - earlier <= m_bounds.gapSeconds;
        };
        const bool beforeNear = m_lastFix && within(m_lastFix->moment, at);
        const bool afterNear = after && within(at, after->moment);
        if (beforeNear && afterNear && after->moment > m_lastFix->moment) {
            const double f =
                double(at - m_lastFix->moment) / double(after->moment - m_lastFix->moment);
            const double dLon = Geodesy::normalisedLongitude(after->position.longitude -
                                                             m_lastFix->position.longitude);
            track = Geodesy::Point{
                m_lastFix->position.latitude +
                    f * (after->position.latitude - m_lastFix->position.latitude),
                Geodesy::normalisedLongitude(m_lastFix->position.longitude + f * dLon)};
        } else if (beforeNear) {
            track = m_lastFix->position;
        } else if (afterNear) {
            track = after->position;
        }
        if (!track) {
            return;
        }
        const double km = Geodesy::metresBetween(*sighting.position, *track) / 1000;
        if (km > m_bounds.sightingFromTrackKm) {
            add(sighting, DataCheck::Level::Warning,
                QStringLiteral("sighting %1 km from the track at its time").arg(km, 0, 'f', 1));
        }
    }

    const DataCheckBounds& m_bounds;
    const QSet<QString>& m_validSpecies;
    const bool m_groupTrackPoints;
    QList<DataCheck::Finding> m_findings;
    std::optional<Fix> m_lastFix;
    bool m_lastFixOnTransect = false;
    QList<Row> m_waiting; // sightings waiting for the next fix
    // The local date of the rows read, whether a track point of it was read and the time of
    // its latest, the sightings read since, and its record numbers (with the first row's
    // time and type).
    QString m_day;
    bool m_dayHasFix = false;
    QString m_dayLastFix;
    QList<Row> m_beforeDaysTrack;
    QList<Row> m_afterDaysTrack;
    qint64 m_rowsSeen = 0;
    QList<qint64> m_sequences; // of each finding's row
    QHash<QString, QString> m_dayRecords;
    std::optional<std::pair<std::optional<qint64>, QStringList>> m_lastSighting;
    qint64 m_fixesSeen = 0;
    // By text, the open group of track points with that finding: its index, its last fix.
    QHash<QString, std::pair<qsizetype, qint64>> m_openGroups;
};

} // namespace

QString DataCheck::Finding::line() const
{
    QString text =
        QStringLiteral("%1 %2 record %3 %4 %5: %6")
            .arg(date, time, record.isEmpty() ? QStringLiteral("-") : record, type,
                 level == Level::Error ? QStringLiteral("error") : QStringLiteral("warning"),
                 this->text);
    if (repeats > 0) {
        text += QStringLiteral(" (and %1 more track points to %2)").arg(repeats).arg(untilTime);
    }
    return text;
}

DataCheck::DataCheck(DataCheckBounds bounds, QSet<QString> validSpecies)
    : m_bounds(std::move(bounds)), m_validSpecies(std::move(validSpecies))
{
}

int DataCheck::errorCount(const QList<Finding>& findings)
{
    return int(std::count_if(findings.cbegin(), findings.cend(),
                             [](const Finding& finding) { return finding.level == Level::Error; }));
}

QString DataCheck::summaryOf(const QList<Finding>& findings)
{
    const int errors = errorCount(findings);
    return QStringLiteral("%1 finding(s): %2 error(s), %3 warning(s)")
        .arg(findings.size())
        .arg(errors)
        .arg(findings.size() - errors);
}

QSet<QString> DataCheck::speciesCodesOf(const QString& path)
{
    QFile file(path);
    QSet<QString> codes;
    if (!file.open(QIODevice::ReadOnly)) {
        return codes;
    }
    for (const QJsonValue& code : QJsonDocument::fromJson(file.readAll()).array()) {
        codes.insert(code.toString().trimmed().toUpper());
    }
    codes.remove(QString());
    return codes;
}

StoreValue<QList<DataCheck::Finding>> DataCheck::run(const QString& databaseFile,
                                                     const QString& from, const QString& to,
                                                     Grouping grouping) const
{
    // In UTC order: a clock set back an hour on the way repeats local times, and the rows
    // of the two hours are then read one hour after the other, not interleaved.
    auto pass = std::make_unique<Pass>(m_bounds, m_validSpecies, grouping);
    const QStringList fixColumns = [&databaseFile] {
        const ReadOnlyDatabase database(databaseFile);
        return database.ok() ? StoredFixColumns::selectItems(database.handle())
                             : ObservationSchema::fixColumnNames();
    }();
    const StoreResult read =
        UtcRowReader(databaseFile)
            .readStored(
                columnsRead(fixColumns), {from, to},
                [&pass](const SqliteStatement& row, std::optional<qint64> utc) {
                    pass->take(rowOf(row, utc));
                },
                [this, &pass, grouping] {
                    pass = std::make_unique<Pass>(m_bounds, m_validSpecies, grouping);
                });
    if (!read.ok()) {
        return read;
    }
    return pass->finish();
}
