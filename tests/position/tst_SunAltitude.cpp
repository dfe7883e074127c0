#include "position/SunAltitude.h"

#include <algorithm>
#include <cmath>
#include <QtTest>

// The sun's altitude against published sunrise and sunset times (to the minute), and
// the midnight sun and polar night at high latitude.
class tst_SunAltitude : public QObject
{
    Q_OBJECT

    // At the published sunrise and sunset the sun's centre is 0.833 degrees below the
    // horizon (refraction and the sun's half-diameter). A minute of rounding moves the
    // sun by at most about 0.25 degrees.
    static constexpr double atRiseOrSet = -0.833;
    static constexpr double tolerance = 0.3;

    static QDateTime utc(const char* text)
    {
        QDateTime moment = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        moment.setTimeZone(QTimeZone::utc());
        return moment;
    }

    // The lowest and highest altitude over the UTC day, minute by minute.
    static std::pair<double, double> rangeOverDay(const QGeoCoordinate& place, const char* day)
    {
        const QDateTime start = utc(day);
        double lowest = 90, highest = -90;
        for (int minute = 0; minute < 24 * 60; ++minute) {
            const double altitude = SunAltitude::at(place, start.addSecs(60 * minute));
            lowest = std::min(lowest, altitude);
            highest = std::max(highest, altitude);
        }
        return {lowest, highest};
    }

private slots:
    void publishedSunriseAndSunset_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QDateTime>("moment");
        // Local times of the almanacs, here in UTC.
        const auto add = [](const char* name, double latitude, double longitude,
                            const char* moment) {
            QTest::newRow(name) << latitude << longitude << utc(moment);
        };
        add("London, midsummer sunrise 04:43 BST", 51.5074, -0.1278, "2024-06-20T03:43:00");
        add("London, midsummer sunset 21:21 BST", 51.5074, -0.1278, "2024-06-20T20:21:00");
        add("London, midwinter sunrise 08:04 GMT", 51.5074, -0.1278, "2024-12-21T08:04:00");
        add("London, midwinter sunset 15:53 GMT", 51.5074, -0.1278, "2024-12-21T15:53:00");
        add("New York, midsummer sunrise 05:25 EDT", 40.7128, -74.0060, "2024-06-20T09:25:00");
        add("New York, midsummer sunset 20:31 EDT", 40.7128, -74.0060, "2024-06-21T00:31:00");
        add("Reykjavik, midsummer sunrise 02:55", 64.1466, -21.9426, "2024-06-20T02:55:00");
        add("Reykjavik, midsummer sunset 00:03", 64.1466, -21.9426, "2024-06-21T00:03:00");
    }

    void publishedSunriseAndSunset()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QDateTime, moment);
        const double altitude = SunAltitude::at(QGeoCoordinate(latitude, longitude), moment);
        QVERIFY2(std::abs(altitude - atRiseOrSet) <= tolerance,
                 qPrintable(QStringLiteral("altitude %1").arg(altitude)));
    }

    void noonAndMidnightAtMidLatitude()
    {
        // London at midsummer: high at noon (90 - 51.5 + 23.4), well below at midnight.
        const QGeoCoordinate london(51.5074, -0.1278);
        QVERIFY(std::abs(SunAltitude::at(london, utc("2024-06-20T12:02:00")) - 61.9) < 0.5);
        QVERIFY(SunAltitude::at(london, utc("2024-06-20T00:02:00")) < -14);
    }

    void highLatitude_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<double>("lowestAbove");
        QTest::addColumn<double>("highestBelow");
        // Tromsø: the midnight sun at midsummer (never down, so never Dusk or Night),
        // the polar night at midwinter (never up, but twilight at noon).
        QTest::newRow("midsummer") << QStringLiteral("2024-06-21T00:00:00") << 0.0 << 90.0;
        QTest::newRow("midwinter") << QStringLiteral("2024-12-21T00:00:00") << -90.0 << 0.0;
    }

    void highLatitude()
    {
        QFETCH(QString, day);
        QFETCH(double, lowestAbove);
        QFETCH(double, highestBelow);
        const auto [lowest, highest] =
            rangeOverDay(QGeoCoordinate(69.6492, 18.9553), day.toLatin1().constData());
        QVERIFY2(lowest > lowestAbove, qPrintable(QString::number(lowest)));
        QVERIFY2(highest < highestBelow, qPrintable(QString::number(highest)));
        if (highestBelow == 0.0) {
            QVERIFY(highest > -6.0); // the noon twilight is Dusk, not Night
        }
    }
};

QTEST_GUILESS_MAIN(tst_SunAltitude)
#include "tst_SunAltitude.moc"
