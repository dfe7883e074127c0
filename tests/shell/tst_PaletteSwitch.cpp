/*
 * Tests PaletteSwitch against an AppSettings kept in a temporary ini file, which init deletes
 * before each test so every test starts with nothing kept. Each test writes or reads that file
 * through separate AppSettings objects to check what a later start would see. Manual stepping
 * moves Day, Dusk, Night and back; the steps are checked with the scheme that was kept and with
 * the count of schemeChanged signals. Automatic mode takes a sun altitude from an injected clock
 * and a position fix, and schemeForAltitude maps it to a scheme; a manual step turns automatic
 * mode off.
 */
#include "PaletteSteps.h"
#include "shell/PaletteSwitch.h"
#include "store/AppSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The colour scheme's steps (F9 and the tool-bar button), its automatic choice by the
// sun, and what of it the settings keep.
class tst_PaletteSwitch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString settingsFile() const { return m_dir.filePath(QStringLiteral("settings.ini")); }

    // Parses the ISO text, then keeps that same wall time as UTC, so the hours in the tables mean
    // UTC whatever the machine's zone.
    static QDateTime utc(const char* text)
    {
        QDateTime moment = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        moment.setTimeZone(QTimeZone::utc());
        return moment;
    }

private slots:
    void init() { QFile::remove(settingsFile()); }

    void steps_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("reached");
        // The steps go back and forth: Day to Dusk to Night, then back through Dusk to Day, then
        // down again.
        QTest::newRow("a whole night, from Day")
            << "Day" << QStringList{"Dusk", "Night", "Dusk", "Day", "Dusk", "Night", "Dusk"};
        QTest::newRow("kept Night goes back towards Day")
            << "Night" << QStringList{"Dusk", "Day", "Dusk", "Night"};
        QTest::newRow("kept Dusk goes on towards Night")
            << "Dusk" << QStringList{"Night", "Dusk", "Day"};
        // A kept name that is not a scheme starts as Day, so the first step gives Dusk.
        QTest::newRow("unknown kept name is Day") << "Midnight" << QStringList{"Dusk", "Night"};
    }

    // The steps, and each one kept for the next start.
    void steps()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, reached);
        {
            AppSettings settings(settingsFile());
            settings.setPaletteScheme(start);
        }
        QStringList seen;
        AppSettings settings(settingsFile());
        PaletteSwitch palette(settings);
        QSignalSpy changes(&palette, &PaletteSwitch::schemeChanged);
        for (int i = 0; i < reached.size(); ++i) {
            palette.step();
            seen << palette.scheme();
        }
        QCOMPARE(seen, reached);
        // One schemeChanged per step, including the steps where the direction turns.
        QCOMPARE(changes.count(), reached.size());
        // A fresh AppSettings reads the file, so this proves the last step was written, not only
        // held in memory.
        QCOMPARE(AppSettings(settingsFile()).paletteScheme(), reached.last());
    }

    void schemeForAltitude_data()
    {
        QTest::addColumn<double>("altitude");
        QTest::addColumn<QString>("scheme");
        // The rows fix the bounds: above 0 is Day, 0 down to -6 inclusive is Dusk, and below -6 is
        // Night; for example -0.833 gives Dusk and -6.01 gives Night.
        QTest::newRow("noon") << 45.0 << "Day";
        QTest::newRow("just up") << 0.01 << "Day";
        QTest::newRow("on the horizon") << 0.0 << "Dusk";
        QTest::newRow("published sunset") << -0.833 << "Dusk";
        QTest::newRow("end of civil twilight") << -6.0 << "Dusk";
        QTest::newRow("just past it") << -6.01 << "Night";
        QTest::newRow("deep night") << -40.0 << "Night";
    }

    void schemeForAltitude()
    {
        QFETCH(double, altitude);
        QFETCH(QString, scheme);
        QCOMPARE(PaletteSwitch::schemeForAltitude(altitude), scheme);
    }

    // Automatic follows the sun at each fix; a step of the observer ends it; both the
    // mode and the scheme are kept.
    void automaticFollowsTheSun()
    {
        const QGeoCoordinate london(51.5074, -0.1278);
        AppSettings settings(settingsFile());
        PaletteSwitch palette(settings);
        QDateTime now = utc("2024-12-21T12:00:00");
        // The lambda captures now by reference, so each later assignment to now moves the switch's
        // clock without setting it again.
        palette.setClock([&now] { return now; });
        palette.followFix(london);
        QCOMPARE(palette.scheme(), QStringLiteral("Day")); // not automatic: no change
        now = utc("2024-12-21T22:00:00");
        palette.followFix(london);
        QCOMPARE(palette.scheme(), QStringLiteral("Day"));

        palette.setAutomatic(true); // takes the last fix at once
        QCOMPARE(palette.scheme(), QStringLiteral("Night"));
        const struct
        {
            const char* moment;
            const char* scheme;
        } day[] = {
            {"2024-12-22T07:30:00", "Dusk"}, // civil dawn 07:25, sunrise 08:05
            {"2024-12-22T09:00:00", "Day"},   {"2024-12-22T15:40:00", "Day"}, // sunset 15:54
            {"2024-12-22T16:10:00", "Dusk"},                                  // civil dusk 16:34
            {"2024-12-22T17:00:00", "Night"},
        };
        for (const auto& [moment, scheme] : day) {
            now = utc(moment);
            palette.followFix(london);
            QCOMPARE(palette.scheme(), QString::fromLatin1(scheme));
        }
        QVERIFY(AppSettings(settingsFile()).paletteAutomatic());
        QCOMPARE(AppSettings(settingsFile()).paletteScheme(), QStringLiteral("Night"));

        // Night reached by the sun: the observer's step goes back through Dusk.
        palette.step();
        QVERIFY(!palette.automatic());
        QCOMPARE(palette.scheme(), QStringLiteral("Dusk"));
        // A noon fix on the next day leaves Dusk in place, because the step turned automatic mode
        // off.
        now = utc("2024-12-23T12:00:00");
        palette.followFix(london);
        QCOMPARE(palette.scheme(), QStringLiteral("Dusk"));
        QVERIFY(!AppSettings(settingsFile()).paletteAutomatic());
    }

    // At the midnight sun the automatic choice never leaves Day.
    void midnightSunStaysDay()
    {
        AppSettings settings(settingsFile());
        PaletteSwitch palette(settings);
        QDateTime now = utc("2024-06-21T00:00:00");
        palette.setClock([&now] { return now; });
        palette.setAutomatic(true);
        QSignalSpy changes(&palette, &PaletteSwitch::schemeChanged);
        for (int hour = 0; hour < 24; ++hour) {
            now = utc("2024-06-21T00:00:00").addSecs(3600 * hour);
            // At 69.65 N on the June solstice, the lowest sun altitude is about 23.44 - (90 -
            // 69.65) = 3.1 degrees, which is above 0, so every hour maps to Day.
            palette.followFix(QGeoCoordinate(69.6492, 18.9553));
            QCOMPARE(palette.scheme(), QStringLiteral("Day"));
        }
        // No signal at all: automatic mode was already in Day and never left it.
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_PaletteSwitch)
#include "tst_PaletteSwitch.moc"
