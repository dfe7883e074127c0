/*
 * Fills a fresh observation database with a made-up cruise of any number of days, all in one
 * transaction committed at the end. Each day gets 4,500 GPS track rows and then 300 user sightings
 * through one prepared 21-column insert, so 60 days give 288,000 rows.
 */
#include "CruiseFixture.h"

#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

int CruiseFixture::write(const QString& offlineStoragePath, int days, const QDate& firstDay)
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
        "starboard_observer, beaufort, weather, on_off_transect, species, count, behavior, "
        "latitude_wgs84, longitude_wgs84, date, time, comments, flock_id, gps_time, type) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QStringList species = {"NOFU", "BLKI", "TBMU", "COMU", "SOSH", "LAAL"};
    int record = 0;
    const int trackPoints = 4500; // 12.5 hours every 10 seconds
    const int observations = 300;
    for (int day = 0; day < days; ++day) {
        const QString date = firstDay.addDays(day).toString(Qt::ISODate);
        for (int i = 0; i < trackPoints + observations; ++i) {
            const bool track = i < trackPoints;
            // Track points run from 06:00:00 to 18:29:50, every 10 s. Sightings come every 150 s
            // from 06:00:03, so no sighting shares a second with a track point.
            const int second = track ? 6 * 3600 + i * 10 : 6 * 3600 + (i - trackPoints) * 150 + 3;
            const QString time = QTime(0, 0).addSecs(second).toString(QStringLiteral("hh:mm:ss"));
            // i keeps counting through the sightings, so the first sighting (i = 4,500) sits
            // 0.045° north of the day's start, and each day starts 0.05° further north.
            const double latitude = 55.0 + day * 0.05 + i * 0.00001;
            const double longitude = -170.0 + i * 0.00002;
            insert.addBindValue(QStringLiteral("RV Tiglax"));
            insert.addBindValue(QStringLiteral("300"));
            insert.addBindValue(QStringLiteral("TGX-2026-06"));
            // The transect cycles from 1 to 12 by day, and the Beaufort below cycles from 0 to 5.
            insert.addBindValue(QString::number(day % 12 + 1));
            insert.addBindValue(++record);
            insert.addBindValue(QStringLiteral("ABC"));
            insert.addBindValue(QStringLiteral("XYZ"));
            insert.addBindValue(day % 6);
            insert.addBindValue(QStringLiteral("Fog"));
            insert.addBindValue(QStringLiteral("ON"));
            // Species and count follow i: the first sighting, i = 4,500, is NOFU with 4500 % 40 +
            // 1 = 21 birds.
            insert.addBindValue(track ? QVariant() : QVariant(species.at(i % species.size())));
            insert.addBindValue(track ? QVariant() : QVariant(i % 40 + 1));
            insert.addBindValue(track ? QVariant() : QVariant(QStringLiteral("Flying")));
            insert.addBindValue(latitude);
            insert.addBindValue(longitude);
            insert.addBindValue(date);
            insert.addBindValue(time);
            insert.addBindValue(track ? QVariant()
                                      : QVariant(QStringLiteral("feeding, with gulls")));
            insert.addBindValue(QVariant());
            insert.addBindValue(date + QLatin1Char('T') + time + QStringLiteral("-0800"));
            insert.addBindValue(track ? QStringLiteral("GPS") : QStringLiteral("USER"));
            insert.exec();
        }
    }
    db.commit();
    connection.close();
    // The counter counts every insert run, days × 4,800 in all.
    return record;
}
