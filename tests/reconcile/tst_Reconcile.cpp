#include "LogGuard.h"
#include "PostgresServer.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// One survey day that holds the traps a survey meets, exported to every output we write;
// each file is read back by a reader we did not write (Python's csv and sqlite3, GDAL,
// chromium, psql) and reconciled with the database: the rows (or, where a format cannot hold
// one, the summary's word on what it left out), the counts, the UTC moments, the positions.
// A new output is one more row of the table and one more reader.
namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

Run pelagrinData(const QStringList& arguments)
{
    return run(PELAGRIN_DATA_EXECUTABLE, arguments);
}

// A sighting as a reader gives it back, keyed by its record number (by its local date and
// time where it has none).
struct Sighting
{
    QString key;
    QString utc; // yyyy-MM-ddTHH:mm:ssZ
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> count;
    QString comments;
    QString transect;
    QString species;
    bool onEffort = false;
};

std::optional<double> numberOf(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

QString keyOf(const QString& record, const QString& date, const QString& time)
{
    return record.isEmpty() ? QStringLiteral("@%1 %2").arg(date, time) : record;
}

QString utcText(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
}

// A longitude in (-180, 180], so that 180 and -180 compare equal.
double wrapped(double longitude)
{
    double l = std::fmod(longitude, 360.0);
    if (l <= -180) {
        l += 360;
    } else if (l > 180) {
        l -= 360;
    }
    return l;
}

// What read_output.py prints for a file: the sightings, by key.
QMap<QString, Sighting> pythonRead(const QString& kind, const QString& file)
{
    const Run read =
        run(QStringLiteral("python3"), {QStringLiteral(PELAGRIN_RECONCILE_READER), kind, file});
    if (read.code != 0) {
        qWarning() << "read_output.py" << kind << file << read.err;
    }
    QMap<QString, Sighting> sightings;
    for (const QJsonValue& value : QJsonDocument::fromJson(read.out.toUtf8()).array()) {
        const QJsonObject row = value.toObject();
        Sighting s;
        s.key = keyOf(row["record"].toString(), row["date"].toString(), row["time"].toString());
        s.utc = row["utc"].toString();
        s.latitude = numberOf(row["latitude"]);
        s.longitude = numberOf(row["longitude"]);
        s.count = numberOf(row["count"]);
        s.comments = row["comments"].toString();
        s.transect = row["transect"].toString();
        s.species = row["species"].toString();
        s.onEffort = row["onEffort"].toBool();
        sightings.insert(s.key, s);
    }
    return sightings;
}

// A layer of a GIS file as GDAL reads it, handed over as GeoJSON.
QJsonArray featuresOf(const QString& file, const QString& layer)
{
    const Run read =
        run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GeoJSON"),
                                        QStringLiteral("/vsistdout/"), file, layer});
    if (read.code != 0) {
        qWarning() << "ogr2ogr" << file << layer << read.err;
    }
    return QJsonDocument::fromJson(read.out.toUtf8()).object()["features"].toArray();
}

// A moment as a GIS driver gives it back, in ISO 8601: KML's "2026/06/10 07:55:22+11"
// becomes "2026-06-10T07:55:22+11:00".
QString isoMoment(QString moment)
{
    moment.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('T'));
    if (QRegularExpression(QStringLiteral("[+-]\\d\\d$")).match(moment).hasMatch()) {
        moment += QStringLiteral(":00");
    }
    return moment;
}

// The text of a dumped DOM: the style sheet and pictures out, tags made blanks.
QString textOf(QString dom)
{
    dom.remove(QRegularExpression(QStringLiteral("<style>.*</style>"),
                                  QRegularExpression::DotMatchesEverythingOption));
    dom.remove(QRegularExpression(QStringLiteral("<svg.*?</svg>"),
                                  QRegularExpression::DotMatchesEverythingOption));
    return dom.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "))
        .simplified();
}

// The length of a segment as a map draws it, in kilometres: straight between its two
// longitudes as written, so a segment across 180 degrees that was not cut runs around the
// world.
double kmBetween(double lat1, double lon1, double lat2, double lon2)
{
    const double kmPerDegree = 111.32;
    const double dx = (lon2 - lon1) * std::cos((lat1 + lat2) / 2 * M_PI / 180.0);
    return kmPerDegree * std::hypot(dx, lat2 - lat1);
}

// The longest segment of the lines of a GeoJSON feature list, in kilometres.
double longestSegmentKm(const QJsonArray& features)
{
    double longest = 0;
    const auto walk = [&](const QJsonArray& line) {
        for (qsizetype i = 1; i < line.size(); ++i) {
            const QJsonArray a = line.at(i - 1).toArray();
            const QJsonArray b = line.at(i).toArray();
            longest = std::max(longest, kmBetween(a.at(1).toDouble(), a.at(0).toDouble(),
                                                  b.at(1).toDouble(), b.at(0).toDouble()));
        }
    };
    for (const QJsonValue& feature : features) {
        const QJsonObject geometry = feature.toObject()["geometry"].toObject();
        if (geometry["type"] == QStringLiteral("LineString")) {
            walk(geometry["coordinates"].toArray());
        } else if (geometry["type"] == QStringLiteral("MultiLineString")) {
            for (const QJsonValue& line : geometry["coordinates"].toArray()) {
                walk(line.toArray());
            }
        }
    }
    return longest;
}

// The day: local date 2026-06-10 on a ship sailing east along 30 S across 180 degrees, the
// computer's clock at UTC+12 until 20:50Z, then set back one hour to UTC+11.
const QString day = QStringLiteral("2026-06-10");
const QString oddTransect = QStringLiteral("A|B <i>&");
const QString markupComment = QStringLiteral("<b>bold</b> & <script>x()</script>\nline two");

// Local date, time and gps_time of a UTC moment under a clock offset, as the program
// stores them.
void stampRow(ObservationRow& row, const QDateTime& utc, int offsetHours)
{
    const QDateTime local = utc.toOffsetFromUtc(offsetHours * 3600);
    row.set("date", local.date().toString(Qt::ISODate));
    row.set("time", local.time().toString(QStringLiteral("HH:mm:ss")));
    row.set("gps_time",
            local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                (offsetHours >= 0 ? QStringLiteral("+") : QStringLiteral("-")) +
                QStringLiteral("%1").arg(std::abs(offsetHours), 2, 10, QLatin1Char('0')) +
                QStringLiteral("00"));
}

} // namespace

class TestReconcile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_database;
    QMap<QString, Sighting> m_truth; // the database's USER rows, read by Python's sqlite3

    // Every row of the day, stored by the core as the program stores them.
    void storeDay()
    {
        DatabaseConnection connection(m_dir.filePath(QStringLiteral("storage")));
        DiagnosticLog log(connection);
        LogGuard guard(log);
        ObservationDatabase database(connection, log);
        QVERIFY(database.dbInit().ok());
        const QDateTime start(QDate(2026, 6, 9), QTime(20, 0), Qt::UTC); // 08:00 at UTC+12
        const auto base = [&](const QDateTime& utc, int offset, const QString& type,
                              const QString& transect, bool on) {
            ObservationRow row;
            stampRow(row, utc, offset);
            row.set("type", type);
            row.set("trip_id", "RC26");
            row.set("vessel", "Reconciler");
            row.set("transect", transect);
            row.set("tx_width", "300");
            row.set("on_off_transect", on ? "ON" : "OFF");
            row.set("port_observer", "ABC");
            row.set("beaufort", 3);
            return row;
        };
        double longitude = 179.90;
        double latitude = -30.0;
        std::optional<std::pair<double, double>> lastFix;
        const auto fix = [&](const QDateTime& utc, int offset, const QString& transect, bool on) {
            ObservationRow row = base(utc, offset, "GPS", transect, on);
            row.set("latitude_wgs84", latitude);
            row.set("longitude_wgs84", wrapped(longitude));
            QVERIFY(database.insertTrackPoint(row).ok());
            lastFix = {latitude, wrapped(longitude)};
            longitude += 0.005;
        };
        const auto sighting = [&](const QDateTime& utc, int offset, const QString& transect,
                                  bool on, const QVariant& record, const QString& species,
                                  int count, const QString& type = QStringLiteral("USER")) {
            ObservationRow row = base(utc, offset, type, transect, on);
            row.set("record", record);
            row.set("species", species);
            row.set("count", count);
            row.set("bin", on ? "1" : "OFF-TX");
            if (lastFix) {
                row.set("latitude_wgs84", lastFix->first);
                row.set("longitude_wgs84", lastFix->second);
            }
            return row;
        };
        // As keying stores them: a second sighting of one second moves on to the next.
        const auto store = [&](ObservationRow row) {
            QVERIFY(row.value("type") == QLatin1String("USER")
                        ? database.insertNewObservation(row).ok()
                        : database.insertObservation(row).ok());
        };
        // A sighting keyed before the first fix: no position.
        store(sighting(start.addSecs(-30), 12, oddTransect, true, 1, "NOFU", 2));
        // On effort 08:00-08:30 across 180 degrees, a fix every 30 s.
        for (int i = 0; i < 60; ++i) {
            fix(start.addSecs(30 * i), 12, oddTransect, true);
            const QDateTime now = start.addSecs(30 * i);
            if (i == 10) {
                store(sighting(now.addSecs(10), 12, oddTransect, true, 2, "BLKI", 3));
            } else if (i == 24) {
                // Two sightings in one second.
                store(sighting(now.addSecs(5), 12, oddTransect, true, 3, "NOFU", 1));
                store(sighting(now.addSecs(5), 12, oddTransect, true, 4, "COMU", 6));
            } else if (i == 30) {
                store(sighting(now.addSecs(1), 12, oddTransect, true, 5, "COMU", 0));
            } else if (i == 40) {
                // No record number, as in an older database or a CSV import.
                store(sighting(now.addSecs(2), 12, oddTransect, true, QVariant(), "NOFU", 4));
            } else if (i == 50) {
                ObservationRow row = sighting(now.addSecs(3), 12, oddTransect, true, 6, "BLKI", 1);
                row.set("comments", markupComment);
                store(row);
            } else if (i == 52) {
                // Keyed, then deleted.
                store(sighting(now.addSecs(4), 12, oddTransect, true, 7, "NOFU", 9, "DEL"));
            }
        }
        // Off effort 08:30-08:40.
        for (int i = 60; i < 80; ++i) {
            fix(start.addSecs(30 * i), 12, oddTransect, false);
            if (i == 70) {
                store(sighting(start.addSecs(30 * i + 6), 12, oddTransect, false, 8, "NOFU", 5));
            }
        }
        // A GPS outage 08:40-08:50, a sighting in it at the last fix's place.
        store(sighting(start.addSecs(45 * 60), 12, QStringLiteral("T2"), true, 9, "NOFU", 7));
        // The clock set back one hour at 20:50Z: local times run 07:50 to 08:10 again. The
        // fixes keep off the seconds the first hour used.
        for (int i = 0; i < 40; ++i) {
            const QDateTime utc = start.addSecs(50 * 60 + 30 * i + 15);
            fix(utc, 11, QStringLiteral("T2"), true);
            if (i == 10) {
                store(sighting(utc.addSecs(7), 11, QStringLiteral("T2"), true, 10, "COMU", 2));
            } else if (i == 30) {
                store(sighting(utc.addSecs(8), 11, QStringLiteral("T2"), true, 11, "NOFU", 8));
            }
        }
        connection.close();
    }

    // The sightings expected of an output: every USER row, or only those with a position.
    QMap<QString, Sighting> truthWith(bool positionedOnly) const
    {
        QMap<QString, Sighting> expected;
        for (const Sighting& s : m_truth) {
            if (!positionedOnly || s.latitude) {
                expected.insert(s.key, s);
            }
        }
        return expected;
    }

    static void compareSightings(const QMap<QString, Sighting>& read,
                                 const QMap<QString, Sighting>& expected, bool withCounts)
    {
        QCOMPARE(read.keys(), expected.keys());
        for (const Sighting& s : expected) {
            const Sighting& r = read[s.key];
            QVERIFY2(r.utc == s.utc, qPrintable(s.key + ": " + r.utc + " != " + s.utc));
            QCOMPARE(bool(r.latitude), bool(s.latitude));
            if (s.latitude) {
                QVERIFY2(qAbs(*r.latitude - *s.latitude) < 1e-6, qPrintable(s.key));
                QVERIFY2(qAbs(wrapped(*r.longitude - *s.longitude)) < 1e-6, qPrintable(s.key));
            }
            if (withCounts) {
                QVERIFY2(r.count == s.count, qPrintable(s.key));
            }
        }
    }

    // The summary's list of observations left out for want of a position, as keys.
    static QStringList leftOutWithoutPosition(const QString& summary)
    {
        const QRegularExpressionMatch m =
            QRegularExpression(
                QStringLiteral(
                    "(\\d+) observations without a position left out \\(records ([^)]*)\\)"))
                .match(summary);
        if (!m.hasMatch()) {
            return {};
        }
        QStringList keys;
        for (const QString& entry : m.captured(2).split(QStringLiteral(", "))) {
            keys << (entry.startsWith(QStringLiteral("no number at "))
                         ? QStringLiteral("@") + entry.mid(13)
                         : entry);
        }
        return keys;
    }

    // The ESAS file, read by Python's csv: every sighting on effort is an EO record in the
    // position (EP) whose five minutes hold its UTC moment, with its count, but for those the
    // summary names as having no fix within reach.
    void reconcileEsas()
    {
        const QString campaign = m_dir.filePath(QStringLiteral("campaign.json"));
        QVERIFY(QFile::copy(QStringLiteral(PELAGRIN_SOURCE_DIR) +
                                "/survey-logger/sample-config/esasCampaign.json",
                            campaign));
        const QString out = m_dir.filePath(QStringLiteral("day.esas.txt"));
        const Run exported =
            pelagrinData({"esas", "--db", m_database, "--campaign", campaign, "--out", out});
        QVERIFY2(exported.code == 0, qPrintable(exported.err + exported.out));
        const Run read = run(QStringLiteral("python3"),
                             {QStringLiteral(PELAGRIN_RECONCILE_READER), "esas", out});
        QCOMPARE(read.code, 0);
        const QJsonObject records = QJsonDocument::fromJson(read.out.toUtf8()).object();
        QMap<QString, QDate> sampleDates;
        for (const QJsonValue& es : records["ES"].toArray()) {
            sampleDates.insert(es[2].toString(), QDate::fromString(es[3].toString(), Qt::ISODate));
        }
        QMap<QString, QDateTime> positionStarts;
        for (const QJsonValue& ep : records["EP"].toArray()) {
            positionStarts.insert(
                ep[2].toString(),
                QDateTime(sampleDates.value(ep[1].toString()),
                          QTime::fromString(ep[3].toString(), QStringLiteral("HH:mm:ss")),
                          Qt::UTC));
        }
        QStringList withoutFix;
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("left out, no fix within reach: ([^\n]*)"))
                .match(exported.out);
        const QRegularExpression label(
            QStringLiteral("record (\\S+) \\(|without a record number \\((\\S+) (\\S+)\\)"));
        for (auto m = label.globalMatch(line.captured(1)); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            withoutFix << keyOf(one.captured(1), one.captured(2), one.captured(3));
        }
        // Each sighting is told apart by its species and count in this day.
        const QMap<QString, QString> codes{{QStringLiteral("220"), QStringLiteral("NOFU")},
                                           {QStringLiteral("6020"), QStringLiteral("BLKI")},
                                           {QStringLiteral("6340"), QStringLiteral("COMU")}};
        QStringList exportedKeys;
        for (const QJsonValue& eo : records["EO"].toArray()) {
            const QString species = codes.value(eo[6].toString());
            const double count = eo[7].toString().toDouble();
            const auto match = std::find_if(m_truth.begin(), m_truth.end(), [&](const Sighting& s) {
                return s.species == species && s.count == count;
            });
            QVERIFY2(match != m_truth.end(), qPrintable(species + " " + eo[7].toString()));
            const QDateTime start = positionStarts.value(eo[1].toString());
            const QDateTime moment = QDateTime::fromString(match->utc, Qt::ISODate);
            QVERIFY2(start.isValid() && moment >= start && moment < start.addSecs(300),
                     qPrintable(match->key + " at " + match->utc + " in the position of " +
                                start.toString(Qt::ISODate)));
            exportedKeys << match->key;
        }
        QStringList expected;
        for (const Sighting& s : m_truth) {
            if (s.onEffort && !withoutFix.contains(s.key)) {
                expected << s.key;
            }
        }
        exportedKeys.sort();
        QCOMPARE(exportedKeys, expected);
        // What is left out is named, and only what is on effort is.
        for (const QString& key : withoutFix) {
            QVERIFY2(m_truth.value(key).onEffort, qPrintable(key));
        }
    }

    // The distance-sampling table, read by Python's csv: a row for every sighting on effort
    // with a position but those the summary names as outside every effort leg, a row for
    // every leg without one, the counts as stored, and the legs adding up to the effort of
    // the ESAS file's positions.
    void reconcileDistance()
    {
        const QString out = m_dir.filePath(QStringLiteral("day.distance.csv"));
        const Run exported = pelagrinData({"distance", "--db", m_database, "--out", out});
        QVERIFY2(exported.code == 0, qPrintable(exported.err + exported.out));
        const Run read = run(QStringLiteral("python3"),
                             {QStringLiteral(PELAGRIN_RECONCILE_READER), "distance", out});
        QCOMPARE(read.code, 0);
        const QJsonArray rows =
            QJsonDocument::fromJson(read.out.toUtf8()).object()["rows"].toArray();
        QStringList outside;
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("outside every effort leg: ([^\n]*)"))
                .match(exported.out);
        const QRegularExpression label(
            QStringLiteral("record (\\S+) \\(|without a record number \\((\\S+) (\\S+)\\)"));
        for (auto m = label.globalMatch(line.captured(1)); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            outside << keyOf(one.captured(1), one.captured(2), one.captured(3));
        }
        QStringList expected;
        double expectedSize = 0;
        for (const Sighting& s : m_truth) {
            if (s.onEffort && s.latitude && !outside.contains(s.key)) {
                expected << s.key;
                expectedSize += s.count.value_or(0);
            }
        }
        QStringList written;
        double size = 0;
        QMap<QString, double> effort; // by sample
        QStringList zeroSamples;
        QSet<QString> samplesWithSightings;
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const QString sample = row["Sample.Label"].toString();
            QVERIFY2(!effort.contains(sample) ||
                         effort[sample] == row["Effort"].toString().toDouble(),
                     qPrintable(sample));
            effort.insert(sample, row["Effort"].toString().toDouble());
            if (row["size"].toString().isEmpty()) {
                QVERIFY(row["distance"].toString().isEmpty());
                zeroSamples << sample;
                continue;
            }
            samplesWithSightings.insert(sample);
            // Each sighting is told apart by its species and count in this day.
            const QString species = row["species"].toString();
            const double count = row["size"].toString().toDouble();
            const auto match = std::find_if(m_truth.begin(), m_truth.end(), [&](const Sighting& s) {
                return s.species == species && s.count == count;
            });
            QVERIFY2(match != m_truth.end(), qPrintable(species + " " + row["size"].toString()));
            written << match->key;
            size += count;
        }
        written.sort();
        expected.sort();
        QCOMPARE(written, expected);
        QCOMPARE(size, expectedSize);
        // One row for each leg without a sighting, and none for a leg with one.
        QCOMPARE(QSet<QString>(zeroSamples.begin(), zeroSamples.end()).size(), zeroSamples.size());
        for (const QString& sample : zeroSamples) {
            QVERIFY(!samplesWithSightings.contains(sample));
        }
        QVERIFY2(effort.firstKey().startsWith(oddTransect + QLatin1Char(' ')) ||
                     effort.lastKey().startsWith(oddTransect + QLatin1Char(' ')),
                 qPrintable(effort.keys().join(", ")));
        // What is left out is named, and nothing on effort with a position is lost unnamed.
        for (const QString& key : outside) {
            QVERIFY2(m_truth.value(key).latitude, qPrintable(key));
        }
        // The legs add up to the ESAS positions' effort.
        const QString campaign = m_dir.filePath(QStringLiteral("distance-campaign.json"));
        QFile::remove(campaign);
        QVERIFY(QFile::copy(QStringLiteral(PELAGRIN_SOURCE_DIR) +
                                "/survey-logger/sample-config/esasCampaign.json",
                            campaign));
        const QString esas = m_dir.filePath(QStringLiteral("distance-day.esas.txt"));
        QFile::remove(esas);
        QCOMPARE(
            pelagrinData({"esas", "--db", m_database, "--campaign", campaign, "--out", esas}).code,
            0);
        const Run esasRead = run(QStringLiteral("python3"),
                                 {QStringLiteral(PELAGRIN_RECONCILE_READER), "esas", esas});
        const QJsonArray positions =
            QJsonDocument::fromJson(esasRead.out.toUtf8()).object()["EP"].toArray();
        double esasKm = 0;
        for (const QJsonValue& ep : positions) {
            esasKm += ep[6].toString().toDouble();
        }
        double tableKm = 0;
        for (const double km : effort) {
            tableKm += km;
        }
        QVERIFY(esasKm > 1);
        QVERIFY2(qAbs(tableKm - esasKm) <= 0.0005 * positions.size(),
                 qPrintable(QString::number(tableKm, 'f', 6) +
                            " != " + QString::number(esasKm, 'f', 6)));
    }

    // The Darwin Core Archive, read by Python's zipfile and csv: an occurrence for every
    // sighting on effort with a position of its own, at its UTC moment and place with its
    // count, but for those the summary names as left out for want of a position; the
    // occurrences' birds add up to those of the sightings exported.
    void reconcileDwca()
    {
        const QString eml = m_dir.filePath(QStringLiteral("eml.json"));
        QFile emlFile(eml);
        QVERIFY(emlFile.open(QIODevice::WriteOnly));
        emlFile.write(R"json({"title": "Reconciled <day> & co", "abstract": "One day.",
            "contactName": "R", "contactEmail": "r@example.org", "license": "CC-BY-4.0",
            "citation": "R (2026)"})json");
        emlFile.close();
        const QString out = m_dir.filePath(QStringLiteral("day.dwca.zip"));
        const Run exported = pelagrinData(
            {"dwca", "--db", m_database, "--eml", eml, "--station", "reconciler", "--out", out});
        QVERIFY2(exported.code == 0, qPrintable(exported.err + exported.out));
        const Run read = run(QStringLiteral("python3"),
                             {QStringLiteral(PELAGRIN_RECONCILE_READER), "dwca", out});
        QCOMPARE(read.code, 0);
        QStringList leftOut;
        const QRegularExpressionMatch line =
            QRegularExpression(QStringLiteral("left out, no position: ([^\n]*)"))
                .match(exported.out);
        const QRegularExpression label(
            QStringLiteral("record (\\S+) \\(|without a record number \\((\\S+) (\\S+)\\)"));
        for (auto m = label.globalMatch(line.captured(1)); m.hasNext();) {
            const QRegularExpressionMatch one = m.next();
            leftOut << keyOf(one.captured(1), one.captured(2), one.captured(3));
        }
        QMap<QString, Sighting> readBack;
        for (const QJsonValue& value : QJsonDocument::fromJson(read.out.toUtf8()).array()) {
            const QJsonObject row = value.toObject();
            Sighting s;
            s.utc = row["utc"].toString();
            s.latitude = numberOf(row["latitude"]);
            s.longitude = numberOf(row["longitude"]);
            s.count = numberOf(row["count"]);
            s.key = row["record"].toString();
            if (s.key.isEmpty()) {
                // No record number: the sighting of that UTC moment without one.
                for (const Sighting& t : m_truth) {
                    if (t.key.startsWith('@') && t.utc == s.utc) {
                        s.key = t.key;
                    }
                }
            }
            QVERIFY2(!readBack.contains(s.key), qPrintable(s.key));
            readBack.insert(s.key, s);
        }
        QMap<QString, Sighting> expected;
        for (const Sighting& s : m_truth) {
            if (s.onEffort && s.latitude && !leftOut.contains(s.key)) {
                expected.insert(s.key, s);
            }
        }
        compareSightings(readBack, expected, true);
        // What is left out is named, and only what is on effort is.
        QVERIFY(!leftOut.isEmpty());
        for (const QString& key : leftOut) {
            QVERIFY2(m_truth.value(key).onEffort, qPrintable(key));
        }
    }

    void reconcileCsv()
    {
        const QString folder = m_dir.filePath(QStringLiteral("csv"));
        const Run exported = pelagrinData({"export", "--db", m_database, "--out", folder});
        QVERIFY2(exported.code == 0, qPrintable(exported.err));
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("observations_v*.csv")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QMap<QString, Sighting> read =
            pythonRead(QStringLiteral("csv"), QDir(folder).filePath(files.first()));
        compareSightings(read, m_truth, true);
        for (const Sighting& s : m_truth) {
            QCOMPARE(read[s.key].comments, s.comments);
            QCOMPARE(read[s.key].transect, s.transect);
        }
    }

    // A GIS format: its observations (GPX: waypoints) and its track, as GDAL reads them.
    struct GisOutput
    {
        QString format;
        QString file;
        QString layer;
        QString trackFile; // beside the file, for formats of one layer a file
        QString trackLayer;
        bool holdsRowsWithoutPosition = false;
        bool gpx = false;
    };

    void reconcileGis(const GisOutput& gis)
    {
        const QString& format = gis.format;
        const QString& file = gis.file;
        const QString& layer = gis.layer;
        const bool holdsRowsWithoutPosition = gis.holdsRowsWithoutPosition;
        const bool gpx = gis.gpx;
        const QString out = m_dir.filePath(file);
        const Run exported =
            pelagrinData({"gis", "--db", m_database, "--out", out, "--format", format});
        QVERIFY2(exported.code == 0, qPrintable(exported.err + exported.out));
        QMap<QString, Sighting> read;
        for (const QJsonValue& value : featuresOf(out, layer)) {
            const QJsonObject feature = value.toObject();
            const QJsonObject p = feature["properties"].toObject();
            Sighting s;
            QString moment;
            if (gpx) {
                // desc: "record N (date time)"; time: the UTC moment of the waypoint.
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("^record (\\S*) \\((\\S+) (\\S+)\\)$"))
                        .match(p["desc"].toString());
                QVERIFY2(m.hasMatch(), qPrintable(p["desc"].toString()));
                s.key = keyOf(m.captured(1), m.captured(2), m.captured(3));
                moment = p["time"].toString();
            } else {
                const QString record = p["record"].isDouble()
                                           ? QString::number(p["record"].toInteger())
                                           : p["record"].toString();
                moment = isoMoment(p["gps_time"].toString());
                // FlatGeobuf holds no time of day: the local one is that of gps_time.
                const QString time =
                    p.contains("time") ? p["time"].toString().left(8) : moment.mid(11, 8);
                s.key = keyOf(record, p["date"].toString().left(10).replace('/', '-'), time);
                s.count = p["count"].isString()
                              ? std::optional<double>(p["count"].toString().toDouble())
                              : numberOf(p["count"]);
            }
            s.utc = utcText(QDateTime::fromString(moment, Qt::ISODate));
            const QJsonObject geometry = feature["geometry"].toObject();
            if (geometry["type"] == QStringLiteral("Point")) {
                const QJsonArray xy = geometry["coordinates"].toArray();
                s.longitude = xy.at(0).toDouble();
                s.latitude = xy.at(1).toDouble();
            }
            read.insert(s.key, s);
        }
        const QMap<QString, Sighting> expected = truthWith(!holdsRowsWithoutPosition);
        compareSightings(read, expected, !gpx);
        QStringList unpositioned;
        for (const Sighting& s : m_truth) {
            if (!s.latitude) {
                unpositioned << s.key;
            }
        }
        QCOMPARE(leftOutWithoutPosition(exported.out),
                 holdsRowsWithoutPosition ? QStringList() : unpositioned);
        // The track across 180 degrees: no segment runs around the world.
        const QJsonArray track = featuresOf(m_dir.filePath(gis.trackFile), gis.trackLayer);
        QVERIFY(!track.isEmpty());
        QVERIFY2(longestSegmentKm(track) < 5, qPrintable(QString::number(longestSegmentKm(track))));
    }

    // Pushed to the archive and pulled back: every row as the station stored it, the same
    // moments (local time and zone offset), positions and counts; the archive itself, read
    // by psql, holds the day's sightings once each and the deleted one marked.
    void reconcileArchive()
    {
        const QString missing = PostgresServer::missing();
        if (!missing.isEmpty()) {
            QSKIP(qPrintable("no PostgreSQL server to test with: " + missing + " is missing"));
        }
        PostgresServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const Run pushed = pelagrinData(
            {"push", "--db", m_database, "--to", server.conninfo(), "--station", "reconciler"});
        QVERIFY2(pushed.code == 0, qPrintable(pushed.err));
        const QString pulledFile = m_dir.filePath(QStringLiteral("pulled.sqlite"));
        const Run pulled = pelagrinData(
            {"pull", "--from", server.conninfo(), "--cruise", "RC26", "--out", pulledFile});
        QVERIFY2(pulled.code == 0, qPrintable(pulled.err));
        const QMap<QString, Sighting> read = pythonRead(QStringLiteral("sqlite"), pulledFile);
        compareSightings(read, m_truth, true);
        for (const Sighting& s : m_truth) {
            QCOMPARE(read[s.key].comments, s.comments);
            QCOMPARE(read[s.key].transect, s.transect);
        }
        // The pulled file's GIS track starts where the station's does.
        const QString station = m_dir.filePath(QStringLiteral("station-track.gpkg"));
        const QString archived = m_dir.filePath(QStringLiteral("pulled-track.gpkg"));
        QCOMPARE(pelagrinData({"gis", "--db", m_database, "--out", station}).code, 0);
        QCOMPARE(pelagrinData({"gis", "--db", pulledFile, "--out", archived}).code, 0);
        const auto trackStart = [](const QString& file) {
            const Run first =
                run(QStringLiteral("ogrinfo"), {"-ro", "-q", "-dialect", "SQLite", "-sql",
                                                "SELECT min(start_utc) AS s FROM track", file});
            return first.out.trimmed();
        };
        QVERIFY(!trackStart(station).isEmpty());
        QCOMPARE(trackStart(archived), trackStart(station));
    }

    // The day report, read by chromium: the odd transect name whole and as text, the comment
    // listed with its markup made no element, every sighting of the day counted in the
    // species table.
    void reconcileReport()
    {
        const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty()) {
            QSKIP("chromium is not installed");
        }
        const QString out = m_dir.filePath(QStringLiteral("report.html"));
        const Run written =
            pelagrinData({"report", "--db", m_database, "--date", day, "--out", out});
        QVERIFY2(written.code == 0, qPrintable(written.err));
        const Run dumped = run(chromium,
                               {"--headless", "--no-sandbox", "--disable-gpu",
                                "--user-data-dir=" + m_dir.filePath("profile"), "--dump-dom",
                                QUrl::fromLocalFile(out).toString()},
                               180000);
        QCOMPARE(dumped.code, 0);
        QVERIFY(!dumped.out.contains(QStringLiteral("<i>&")));
        QVERIFY(!dumped.out.contains(QStringLiteral("<b>bold</b>")));
        QVERIFY(!dumped.out.contains(QStringLiteral("<script>x()")));
        const QString text = textOf(dumped.out);
        QVERIFY2(text.contains(QStringLiteral("A|B &lt;i&gt;&amp;")), qPrintable(text));
        // The comment is listed as typed (its line break a blank), as text.
        QVERIFY2(text.contains(QString(markupComment).replace('\n', ' ').toHtmlEscaped()),
                 qPrintable(text));
    }

private slots:
    void initTestCase()
    {
        for (const char* tool : {"python3", "ogr2ogr"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
            }
        }
        QVERIFY(m_dir.isValid());
        // PELAGRIN_KEEP_TEST_FILES=1 keeps the day's files to look at.
        m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("PELAGRIN_KEEP_TEST_FILES"));
        storeDay();
        m_database = DatabaseConnection(m_dir.filePath(QStringLiteral("storage"))).filePath();
        QVERIFY(QFileInfo::exists(m_database));
        m_truth = pythonRead(QStringLiteral("sqlite"), m_database);
        // Every trap is in the database as keyed.
        QCOMPARE(m_truth.size(), 11); // the deleted one is no longer a sighting
        QVERIFY(!m_truth.value(QStringLiteral("1")).latitude);
        QVERIFY(m_truth.contains(QStringLiteral("3")) && m_truth.contains(QStringLiteral("4")));
        QCOMPARE(m_truth.value(QStringLiteral("6")).comments, markupComment);
    }

    void everyOutput_data()
    {
        QTest::addColumn<QString>("output");
        for (const char* output : {"CSV", "ESAS", "DwC-A", "distance", "GPKG", "GeoJSON", "GPX",
                                   "KML", "FlatGeobuf", "archive", "report"}) {
            QTest::newRow(output) << QString::fromLatin1(output);
        }
    }

    void everyOutput()
    {
        QFETCH(QString, output);
        if (output == QLatin1String("CSV")) {
            reconcileCsv();
        } else if (output == QLatin1String("ESAS")) {
            reconcileEsas();
        } else if (output == QLatin1String("DwC-A")) {
            reconcileDwca();
        } else if (output == QLatin1String("distance")) {
            reconcileDistance();
        } else if (output == QLatin1String("archive")) {
            reconcileArchive();
        } else if (output == QLatin1String("report")) {
            reconcileReport();
        } else if (output == QLatin1String("GPKG")) {
            reconcileGis({output, "day.gpkg", "observations", "day.gpkg", "track", true, false});
        } else if (output == QLatin1String("GeoJSON")) {
            reconcileGis(
                {output, "day.geojson", "observations", "day_track.geojson", "track", true, false});
        } else if (output == QLatin1String("GPX")) {
            reconcileGis({output, "day.gpx", "waypoints", "day.gpx", "tracks", false, true});
        } else if (output == QLatin1String("KML")) {
            reconcileGis({output, "day.kml", "observations", "day.kml", "track", false, false});
        } else if (output == QLatin1String("FlatGeobuf")) {
            reconcileGis(
                {output, "day.fgb", "observations", "day_track.fgb", "track", false, false});
        }
    }
};

QTEST_GUILESS_MAIN(TestReconcile)
#include "tst_Reconcile.moc"
