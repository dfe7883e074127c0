#include "store/DatabaseConnection.h"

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

    struct Reported
    {
        QString date;
        QString time;
        int record = 0;
    };

    // The complete "stored" lines the child printed before it died.
    static QList<Reported> reportedOf(const QByteArray& output)
    {
        QList<Reported> reported;
        const QList<QByteArray> lines = output.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) { // the last piece may be cut short
            const QList<QByteArray> fields = lines.at(i).split(' ');
            if (fields.size() == 4 && fields.at(0) == "stored") {
                reported.append({QString::fromLatin1(fields.at(1)),
                                 QString::fromLatin1(fields.at(2)), fields.at(3).toInt()});
            }
        }
        return reported;
    }

    static QString singleText(sqlite3* db, const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        QString text;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            text =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
        return text;
    }

    static bool isStored(sqlite3* db, const Reported& observation)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT 1 FROM observations WHERE type = 'USER' AND date = ? AND "
                           "time = ? AND CAST(record AS INTEGER) = ?",
                           -1, &statement, nullptr);
        const QByteArray date = observation.date.toUtf8();
        const QByteArray time = observation.time.toUtf8();
        sqlite3_bind_text(statement, 1, date.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, time.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 3, observation.record);
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_finalize(statement);
        return found;
    }

private slots:
    void everyReportedObservationSurvivesKill9()
    {
        QTemporaryDir dir;
        const QString storage = dir.filePath("storage");
        const QString settings = dir.filePath("settings.ini");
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
            QTRY_VERIFY_WITH_TIMEOUT((output += child.readAllStandardOutput()).contains("stored"),
                                     30000);
            QTest::qWait(random.bounded(50, 1500));
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            output += child.readAllStandardOutput();
            const QList<Reported> reported = reportedOf(output);

            sqlite3* db = nullptr;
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
            sqlite3_close(db);
            reportedInAll += static_cast<int>(reported.size());
        }
        qInfo("20 kills, %d observations reported stored, all of them found", reportedInAll);
    }
};

QTEST_GUILESS_MAIN(TestKillDuringEntry)
#include "tst_KillDuringEntry.moc"
