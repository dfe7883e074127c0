#include "EngineFixture.h"
#include "entry/FixWatch.h"
#include "position/NmeaDecoder.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A moment of the sentences below, for the decoder's clock.
const QDateTime sentenceDay(QDate(2014, 12, 31), QTime(3, 7, 30), Qt::UTC);

} // namespace

// The fix's quality in sight over the real hub, fed with decoded sentences, under a clock
// the test moves.
struct FixFixture : EngineFixture
{
    FixWatch watch{FixWatch::Parts{settings, position, surveyFields, session, log}};
    qint64 clock = 1000;

    FixFixture()
    {
        position.setClock([this] { return clock; });
    }

    // Takes in sentences as a receiver hands them on, through the relay.
    void receive(const QStringList& sentences)
    {
        for (const QString& sentence : sentences) {
            const LocationHandler::Location decoded = parseNmeaSentence(sentence, sentenceDay);
            QVERIFY2(!decoded.invalid, qPrintable(sentence));
            LocationHandler::instance()->locationReceived(decoded);
        }
    }

    void after(qint64 seconds)
    {
        clock += seconds;
        watch.refresh();
    }

    QStringList warnings() const { return guard.messages(QStringLiteral("WARNING")); }
};

class TestFixWatch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { EngineFixture::startAt(57.5, -170.25); }

    // The status line's text and the indicator's state, from the sentences a receiver
    // sent (lines of a real receiver's log, or made from them), the limits and the age.
    void textAndState_data()
    {
        QTest::addColumn<QStringList>("sentences");
        QTest::addColumn<double>("hdopLimit");
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("state");

        const QString gga =
            "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000*7D";
        const QString gsa = "$GPGSA,A,3,17,28,06,01,30,20,26,13,,,,,1.8,1.1,1.5*33";
        const QString rmc =
            "$GPRMC,030719.000,A,3747.0873,S,17518.8938,E,0.69,181.39,311214,,,A*7D";
        // The same fix as the GGA above, with a poor geometry (checksum left out).
        const QString poorGga =
            "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,04,6.2,59.9,M,23.7,M,,0000";
        QTest::newRow("no fix") << QStringList() << 5.0 << 0 << "no fix"
                                << "none";
        QTest::newRow("good") << QStringList{gga, gsa, rmc} << 5.0 << 1 << "8 sat, HDOP 1.1, 1 s"
                              << "good";
        QTest::newRow("HDOP above the limit")
            << QStringList{poorGga} << 5.0 << 0 << "4 sat, HDOP 6.2, 0 s"
            << "poor";
        QTest::newRow("HDOP above a lower limit")
            << QStringList{gga} << 1.0 << 0 << "8 sat, HDOP 1.1, 0 s"
            << "poor";
        QTest::newRow("at the age limit")
            << QStringList{gga} << 5.0 << 10 << "8 sat, HDOP 1.1, 10 s"
            << "good";
        QTest::newRow("older than the age limit")
            << QStringList{gga} << 5.0 << 11 << "8 sat, HDOP 1.1, 11 s"
            << "poor";
        QTest::newRow("no fix for the GPS time-out")
            << QStringList{gga} << 5.0 << int(PositionHub::gpsTimeout) << "8 sat, HDOP 1.1, 60 s"
            << "none";
        QTest::newRow("a receiver reporting no quality")
            << QStringList{rmc} << 5.0 << 2 << "? sat, HDOP ?, 2 s"
            << "good";
    }

    void textAndState()
    {
        QFETCH(QStringList, sentences);
        QFETCH(double, hdopLimit);
        QFETCH(int, age);
        if (sentences.isEmpty()) {
            EngineFixture::startWithoutFix();
        }
        FixFixture f;
        f.settings.setFixHdopLimit(hdopLimit);
        f.receive(sentences);
        f.after(age);
        QTEST(f.watch.summary(), "summary");
        QTEST(f.watch.state(), "state");
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // The limits are settings with their defaults, kept across a restart.
    void limitsAreSettings()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("settings.ini");
        {
            AppSettings settings(ini);
            QCOMPARE(settings.fixHdopLimit(), 5.0);
            QCOMPARE(settings.fixAgeLimit(), 10);
            settings.setFixHdopLimit(2.5);
            settings.setFixAgeLimit(20);
        }
        AppSettings again(ini);
        QCOMPARE(again.fixHdopLimit(), 2.5);
        QCOMPARE(again.fixAgeLimit(), 20);
    }

    // On transect, a fix gone stale is told once per spell: a fresh fix ends the spell and
    // the next one is told again. Off transect, or with acquisition off, nothing is told.
    void staleFixWarnsOncePerSpell()
    {
        const QString gga =
            "$GPGGA,030719.000,3747.0873,S,17518.8938,E,1,08,1.1,59.9,M,23.7,M,,0000*7D";
        FixFixture f;
        f.session.setAcquisitionMode(true);
        f.surveyFields.setOnOffTransect("ON");
        f.receive({gga});
        for (int second = 0; second < 30; ++second) {
            f.after(1);
        }
        QCOMPARE(f.warnings(), QStringList{"GPS fix is 11 s old while on transect"});
        f.receive({gga});
        f.after(5);
        QCOMPARE(f.warnings().size(), 1);
        f.after(7);
        f.after(20);
        QCOMPARE(f.warnings(), (QStringList{"GPS fix is 11 s old while on transect",
                                            "GPS fix is 12 s old while on transect"}));

        for (const bool onTransect : {false, true}) {
            FixFixture quiet;
            quiet.session.setAcquisitionMode(onTransect);
            quiet.surveyFields.setOnOffTransect(onTransect ? "OFF" : "ON");
            quiet.receive({gga});
            quiet.after(30);
            QVERIFY(quiet.warnings().isEmpty());
            QCOMPARE(quiet.watch.state(), QStringLiteral("poor"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFixWatch)
#include "tst_FixWatch.moc"
