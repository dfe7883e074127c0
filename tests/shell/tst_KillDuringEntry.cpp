/*
 * Starts KillDuringEntryChild twenty times on one storage folder and settings file, lets it report
 * at least one stored observation, then kills it after a random wait. After each kill the test
 * opens the SQLite file directly, runs an integrity check, looks up every complete "stored" line
 * the child printed through StoredObservations, and checks that no USER record number occurs
 * twice. The random seed is logged, so a failing run's kill timings are known.
 */
#include "store/DatabaseConnection.h"
#include "StoredObservations.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

// Kills a program that keys observations as fast as it can, at random moments, again and
// again on one database: every observation it reported stored must be there, and the
// database must stay sound.
class TestKillDuringEntry : public QObject
{
    Q_OBJECT

    using Reported = StoredObservations::Reported;

    // The complete "stored" lines the child printed before it died.
    static QList<Reported> reportedOf(const QByteArray& output)
    {
        QList<Reported> reported;
        const QList<QByteArray> lines = output.split('\n');
        // The last piece is skipped: it is either empty after the final newline or a line the kill
        // cut short.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece may be cut short
            const QList<QByteArray> fields = lines.at(i).split(' ');
            // Only lines of exactly four fields count: "stored", date, time and record.
            if (fields.size() == 4 && fields.at(0) == "stored") {
                reported.append({QString::fromLatin1(fields.at(1)),
                                 QString::fromLatin1(fields.at(2)), fields.at(3).toInt()});
            }
        }
        return reported;
    }

    static QString singleText(sqlite3* db, const char* sql)
    {
        return StoredObservations::singleText(db, sql);
    }
    static bool isStored(sqlite3* db, const Reported& observation)
    {
        return StoredObservations::isStored(db, observation);
    }

private slots:
    void everyReportedObservationSurvivesKill9()
    {
        QTemporaryDir dir;
        const QString storage = dir.filePath("storage");
        const QString settings = dir.filePath("settings.ini");
        // The test opens the file that DatabaseConnection names for the storage folder.
        const QString database = DatabaseConnection(storage).filePath();
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator random(seed);
        qInfo("random seed %u", seed);

        int reportedInAll = 0;
        for (int round = 0; round < 20; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.setStandardErrorFile(QProcess::nullDevice());
            child.start(QStringLiteral(KILL_CHILD_EXECUTABLE), {storage, settings});
            QVERIFY(child.waitForStarted(10000));
            QByteArray output;
            // readAllStandardOutput empties the buffer, so the output is collected inside the
            // condition; it waits up to 30 s for the first report.
            QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("stored"),
                                     30000);
            // bounded excludes the upper value, so the wait is 50 to 1499 ms.
            QTest::qWait(random.bounded(50, 1500));
            // On Unix, kill sends SIGKILL, so only lines the child had already flushed can be in
            // the output.
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            output += child.readAllStandardOutput();
            const QList<Reported> reported = reportedOf(output);

            sqlite3* db = nullptr;
            // Opened without SQLITE_OPEN_CREATE, so a missing file makes the open fail.
            QCOMPARE(
                sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
            QCOMPARE(singleText(db, "PRAGMA integrity_check"), QString("ok"));
            for (const Reported& observation : reported) {
                QVERIFY2(isStored(db, observation),
                         qPrintable(QString("round %1: %2 %3 record %4 was reported stored")
                                        .arg(round)
                                        .arg(observation.date, observation.time)
                                        .arg(observation.record)));
            }
            // Record numbers go on after a kill, even when the settings file fell behind.
            QCOMPARE(singleText(db, "SELECT COUNT(*) FROM (SELECT record FROM observations "
                                    "WHERE type = 'USER' GROUP BY record HAVING COUNT(*) > 1)"),
                     QString("0"));
            // Closed before the next round so that the next child opens the file alone.
            sqlite3_close(db);
            reportedInAll += static_cast<int>(reported.size());
        }
        qInfo("20 kills, %d observations reported stored, all of them found", reportedInAll);
    }
};

QTEST_GUILESS_MAIN(TestKillDuringEntry)
#include "tst_KillDuringEntry.moc"
