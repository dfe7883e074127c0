/*
 * Tests DiagnosticLog, which echoes each logger call to the debug output and, for the levels it
 * accepts, writes the call as a row of the log table on the DatabaseConnection it shares with
 * ObservationDatabase. Levels shown in the status also update messageText and messageLevel.
 * Several tests open a raw sqlite3 connection whose open write transaction holds the database, to
 * show that entries then wait in memory and are written later in order. Other tests check the
 * synchronous level of log writes and of other writes, and what the log still does when the table
 * or the database file cannot be used.
 */
#include "LogGuard.h"
#include "MessageCapture.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "store/SqlTransaction.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

class TestDiagnosticLog : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        QTemporaryDir dir;
        // The members are built in declaration order, so dir must come before connection, and
        // connection before log and database.
        DatabaseConnection connection{dir.path()};
        DiagnosticLog log{connection};
        ObservationDatabase database{connection, log};
        // The guard is told ahead of time about expected errors, as the levels test does before an
        // ERROR entry.
        LogGuard guard{log};

        QStringList rows()
        {
            // Ordering by rowid gives insertion order, and each row comes back as
            // "ts|level|message" for the checks.
            QSqlQuery query(connection.open().value());
            query.exec("SELECT ts, level, message FROM log ORDER BY rowid");
            QStringList result;
            while (query.next()) {
                result << query.value(0).toString() + "|" + query.value(1).toString() + "|" +
                              query.value(2).toString();
            }
            return result;
        }
    };

private slots:
    void levels_data()
    {
        QTest::addColumn<QString>("priority");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("shownInStatus");

        QTest::newRow("ERROR") << "ERROR" << true << true;
        QTest::newRow("WARNING") << "WARNING" << true << true;
        QTest::newRow("INFO") << "INFO" << true << true;
        // DEBUG is stored and echoed but leaves the status alone.
        QTest::newRow("DEBUG") << "DEBUG" << true << false;
        // Levels are matched case-sensitively, so "info" is neither stored, echoed nor shown.
        QTest::newRow("lower-case info") << "info" << false << false;
        QTest::newRow("unknown") << "TRACE" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }

    void levels()
    {
        QFETCH(QString, priority);
        QFETCH(bool, recorded);
        QFETCH(bool, shownInStatus);

        Fixture f;
        f.database.dbInit();
        QSignalSpy statusChanges(&f.log, &DiagnosticLog::messageTextChanged);
        // The capture collects the debug-output lines that the log echoes while it is alive.
        MessageCapture output;
        if (priority == "ERROR") {
            f.guard.expectError("some message");
        }

        f.log.logger(priority, "some message");

        const QStringList rows = f.rows();
        QCOMPARE(rows.size(), recorded ? 1 : 0);
        // A stored entry is echoed as "LEVEL: message", for example "INFO: some message".
        QCOMPARE(output.contains(priority + ": some message"), recorded);
        if (!recorded) {
            QVERIFY(output.lines().isEmpty());
        }
        if (recorded) {
            static const QRegularExpression utcMillis(
                R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\|)");
            QVERIFY2(utcMillis.match(rows.first()).hasMatch(), qPrintable(rows.first()));
            // The moment of the entry, in UTC.
            const QDateTime stamp =
                QDateTime::fromString(rows.first().section('|', 0, 0), Qt::ISODateWithMs);
            QCOMPARE(stamp.timeSpec(), Qt::UTC);
            QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTimeUtc())) < 60);
            QVERIFY(rows.first().endsWith("|" + priority + "|some message"));
        }
        QCOMPARE(statusChanges.count(), shownInStatus ? 1 : 0);
        QCOMPARE(f.log.messageText(),
                 shownInStatus ? QString("some message") : QString("Version 3.0.0"));
        QCOMPARE(f.log.messageLevel(), shownInStatus ? priority : QString("INFO"));
    }

    // Another program holds the database: the entries wait in memory, in order, and
    // are written as soon as it lets go; entries logged meanwhile queue behind them.
    void entriesMeetingAHeldDatabaseWaitInOrder()
    {
        Fixture f;
        f.database.dbInit();
        f.log.logger("DEBUG", "before");
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.connection.filePath().toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock and keeps it because the transaction is left open;
        // the other program's row becomes visible only at its COMMIT.
        QCOMPARE(sqlite3_exec(other,
                              "BEGIN IMMEDIATE; INSERT INTO log (ts, level, message) "
                              "VALUES ('t', 'INFO', 'other program')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);

        MessageCapture output;
        for (int i = 0; i < 3; ++i) {
            f.log.logger("INFO", QString("held %1").arg(i));
        }
        // All three entries wait, yet the status still follows the latest one, and no submit error
        // is echoed while they wait.
        QCOMPARE(f.log.pendingEntries(), 3);
        QCOMPARE(f.log.messageText(), QString("held 2"));
        QVERIFY2(!output.lines().join('\n').contains("error submitting log entry"),
                 qPrintable(output.lines().join('\n')));

        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // The first call after the lock is released writes the waiting entries before its own,
        // which gives the order checked below.
        f.log.logger("INFO", "after");
        QCOMPARE(f.log.pendingEntries(), 0);
        const QStringList rows = f.rows();
        QCOMPARE(rows.size(), 6);
        QStringList messages;
        for (const QString& row : rows) {
            messages << row.section('|', 2);
        }
        QCOMPARE(messages,
                 QStringList({"before", "other program", "held 0", "held 1", "held 2", "after"}));
    }

    void heldEntriesAreWrittenWithoutFurtherEntries()
    {
        Fixture f;
        f.database.dbInit();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.connection.filePath().toUtf8().constData(), &other), SQLITE_OK);
        // The DELETE inside the held transaction clears any earlier rows at COMMIT, so afterwards
        // the table holds only what the log writes later.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; DELETE FROM log", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        f.log.logger("WARNING", "last words");
        QCOMPARE(f.log.pendingEntries(), 1);
        // Two retry intervals pass while the lock is still held, so the retries must keep the
        // entry rather than drop it.
        QTest::qWait(DiagnosticLog::retryIntervalMs() * 2);
        QCOMPARE(f.log.pendingEntries(), 1); // still held
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // QTRY_COMPARE keeps polling, so the retry timer alone, with no new logger call, must
        // flush the entry.
        QTRY_COMPARE(f.log.pendingEntries(), 0);
        QCOMPARE(f.rows().size(), 1);
        QVERIFY(f.rows().first().endsWith("|WARNING|last words"));
    }

    // Log entries do not wait for the disk; every other write does, also right after an
    // entry, and the connection waits for a held database again.
    void entriesAloneSkipTheWaitForTheDisk()
    {
        Fixture f;
        f.database.dbInit();
        auto synchronous = [](QSqlDatabase& db) {
            QSqlQuery query(db);
            return query.exec("PRAGMA synchronous") && query.next() ? query.value(0).toInt() : -1;
        };
        QSqlDatabase db = f.connection.open().value();
        f.log.logger("DEBUG", "an entry");
        QCOMPARE(synchronous(db), 1); // NORMAL
        f.log.logger("DEBUG", "another entry");
        QCOMPARE(synchronous(db), 1);
        int levelInsideTheWrite = -1;
        // A transaction run through SqlTransaction raises the level to FULL inside it, even right
        // after log entries set NORMAL.
        QVERIFY(SqlTransaction::run(db, [&](QSqlDatabase& inside) {
                    levelInsideTheWrite = synchronous(inside);
                    return StoreResult();
                }).ok());
        QCOMPARE(levelInsideTheWrite, 2); // FULL
        ObservationRow row;
        row.set("date", QString("2026-07-14"));
        row.set("time", QString("10:00:00"));
        row.set("type", QString("USER"));
        // An entry logged just before the insert checks that the level set for log writes does not
        // carry over into the observation's commit.
        f.log.logger("DEBUG", "an entry before the observation");
        QVERIFY(f.database.insertNewObservation(row).ok());
        QCOMPARE(synchronous(db), 2); // the observation's commit waited for the disk
        QSqlQuery query(db);
        QVERIFY(query.exec("PRAGMA busy_timeout"));
        QVERIFY(query.next());
        // This reads the same connection after several log writes, so whatever logging changes
        // must be back at busyTimeoutMs by now.
        QCOMPARE(query.value(0).toInt(), DatabaseConnection::busyTimeoutMs());
    }

    void entriesOfTheSameMomentAllStayInOrder()
    {
        Fixture f;
        f.database.dbInit();
        // Five entries written in quick succession may share one stamp, so their order can rest
        // only on rowid and not on ts.
        for (int i = 0; i < 5; ++i) {
            f.log.logger("DEBUG", QString("trace %1").arg(i));
        }
        const QStringList rows = f.rows();
        QCOMPARE(rows.size(), 5);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(rows.at(i).endsWith(QString("|trace %1").arg(i)));
        }
    }

    void failedInsertStillReachesTheDebugOutputAndStatus()
    {
        Fixture f; // no dbInit: the log table does not exist yet
        MessageCapture output;
        f.log.logger("INFO", "before the tables");

        const QStringList lines = output.lines();
        // The echo comes first, then the ERROR line of the failed insert, and nothing else is
        // printed.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QString("INFO: before the tables"));
        QVERIFY2(lines.at(1).startsWith("ERROR error submitting log entry: "),
                 qPrintable(lines.at(1)));
        // The status updates even though the entry was never stored.
        QCOMPARE(f.log.messageText(), QString("before the tables"));
    }

    void unopenableDatabaseStillShowsInfo()
    {
        QTemporaryDir dir;
        // A plain file takes the path that the connection is given below, so the database cannot
        // be opened there.
        QFile blocker(dir.filePath("storage"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DiagnosticLog log{DatabaseConnection(dir.filePath("storage"))};
        LogGuard guard(log);
        MessageCapture output;
        log.logger("INFO", "no database");
        QCOMPARE(log.messageText(), QString("no database"));
        // Only the last echoed line is checked, and it must report that the entry could not be
        // submitted.
        QVERIFY(output.lines().last().startsWith("ERROR error submitting log entry: "));
    }
};

QTEST_GUILESS_MAIN(TestDiagnosticLog)
#include "tst_DiagnosticLog.moc"
