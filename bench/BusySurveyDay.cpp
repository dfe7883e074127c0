/*
 * Fills a fresh observation database with one made-up survey day in a single transaction. placeAt
 * and onTransect turn a second of the day into a position and an on/off state. The add lambda
 * binds one 21-column row from them and runs the shared prepared insert. All GPS track points go
 * in first and the sightings after them, so record numbers follow insertion order, not the time of
 * day.
 */
#include "BusySurveyDay.h"

#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <cmath>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

namespace {

constexpr int fixes = 8640;
constexpr int sightings = 3000;
constexpr int surveyStart = 6 * 3600;
constexpr int surveyEnd = 20 * 3600;
constexpr int onMinutes = 50; // of each hour of survey

struct Place
{
    double latitude;
    double longitude;
};

bool onTransect(int second)
{
    // Example: 06:50:00 is 24600 s, and 24600 % 3600 = 3000 is not below 3000, so that second is
    // off transect.
    return second >= surveyStart && second < surveyEnd && second % 3600 < onMinutes * 60;
}

// Transects east and west in turn, each a little further north; slow drifting by night.
Place placeAt(int second)
{
    // Anywhere from 06:00 to 20:00 the ship moves at 5.14 m/s, about 10 knots; outside those hours
    // it moves at 1.0 m/s.
    const double metresPerSecond =
        onTransect(second) || (second >= surveyStart && second < surveyEnd) ? 5.14 : 1.0;
    const int hour = second / 3600;
    const double along = metresPerSecond * (second % 3600);
    // Even hours run east from zero and odd hours come back west from the full hour's distance
    // (18,504 m by day), so positions join up across each hour boundary.
    const double east = hour % 2 == 0 ? along : metresPerSecond * 3600 - along;
    const double latitude = 57.0 + second * 0.012 / 3600;
    // Metres east become degrees of longitude at 111,320 m per degree, shrunk by cos(latitude); at
    // 57°, 18,504 m is about 0.305°.
    return {latitude, -170.0 + east / (111320.0 * std::cos(latitude * M_PI / 180.0))};
}

} // namespace

int BusySurveyDay::write(const QString& offlineStoragePath)
{
    DatabaseConnection connection(offlineStoragePath);
    DiagnosticLog log(connection);
    ObservationDatabase database(connection, log);
    database.dbInit();
    QSqlDatabase db = connection.open().value();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO observations (vessel, tx_width, trip_id, transect, record, port_observer, "
        "starboard_observer, port_condition, starboard_condition, beaufort, on_off_transect, "
        "species, count, bin, behavior, latitude_wgs84, longitude_wgs84, date, time, gps_time, "
        "type) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // Commoner species first; ZZZZ is a code the lists do not know.
    const QStringList species = {"NOFU", "NOFU", "NOFU", "BLKI", "BLKI", "TBMU", "COMU",
                                 "COMU", "SOSH", "STSH", "STSH", "LAAL", "BFAL", "FTSP",
                                 "TUPU", "CRAU", "LEAU", "PAAU", "GWGU", "GLGU", "PAJA",
                                 "RNPH", "ANMU", "HUWH", "DPSW", "ZZZZ"};
    int record = 0;
    const auto add = [&](int second, const QString& code, int count) {
        const Place place = placeAt(second);
        const QString time = QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss"));
        const bool on = onTransect(second);
        // Conditions change every two hours. Block 3 gives port 4, starboard 1 and Beaufort 2 +
        // (21 % 5) % 4 = 3, and the Beaufort stays within 2 to 5.
        const int block = second / 7200;
        insert.addBindValue(QStringLiteral("RV Tiglax"));
        insert.addBindValue(QStringLiteral("300"));
        insert.addBindValue(QStringLiteral("TGX-2026-07"));
        insert.addBindValue(QStringLiteral("TX%1").arg(second / 3600, 2, 10, QLatin1Char('0')));
        insert.addBindValue(++record);
        insert.addBindValue(QStringLiteral("ABC"));
        insert.addBindValue(QStringLiteral("XYZ"));
        insert.addBindValue(1 + block % 4);
        insert.addBindValue(1 + (block + 1) % 4);
        insert.addBindValue(2 + (block * 7 % 5) % 4);
        insert.addBindValue(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
        // An empty code marks a GPS track point: species, count, bin and behaviour go in as NULL,
        // and the type is GPS.
        insert.addBindValue(code.isEmpty() ? QVariant() : QVariant(code));
        insert.addBindValue(code.isEmpty() ? QVariant() : QVariant(count));
        insert.addBindValue(code.isEmpty() ? QVariant()
                                           : QVariant(QString::number(1 + record % 4)));
        insert.addBindValue(code.isEmpty() ? QVariant() : QVariant(QStringLiteral("Flying")));
        insert.addBindValue(place.latitude);
        insert.addBindValue(place.longitude);
        insert.addBindValue(QString::fromLatin1(date));
        insert.addBindValue(time);
        insert.addBindValue(QStringLiteral("%1T%2-0800").arg(QLatin1String(date), time));
        insert.addBindValue(code.isEmpty() ? QStringLiteral("GPS") : QStringLiteral("USER"));
        insert.exec();
    };
    for (int i = 0; i < fixes; ++i) {
        add(i * 10, QString(), 0);
    }
    // The sightings spread evenly over the on-transect time: 50 minutes of each hour.
    const int onTransectSeconds = (surveyEnd - surveyStart) / 3600 * onMinutes * 60;
    for (int n = 0; n < sightings; ++n) {
        const int into = int(qint64(n) * onTransectSeconds / sightings);
        // Maps on-transect time onto the clock. For n = 1000, into is 14,000, which is whole hour
        // 4 plus 2,000 s, giving 10:33:20.
        const int second = surveyStart + into / (onMinutes * 60) * 3600 + into % (onMinutes * 60);
        // Every 97th sighting is a flock of 150 to 199 (n = 97 gives 197); the rest count 1 to 12
        // (n = 1 gives 8).
        add(second, species.at((n * 7 + n / 13) % species.size()),
            n % 97 == 0 ? 150 + n % 50 : 1 + (n * 31) % 12);
    }
    db.commit();
    connection.close();
    // The counter is bumped before each bind, so it ends equal to the inserts run: 11,640.
    return record;
}
