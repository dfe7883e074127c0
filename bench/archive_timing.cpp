// Times pelagrin-data push of the 60-day cruise (288,000 rows) into a fresh archive next to
// psql's \copy of the same rows, as CSV, into the same tables (track points into track, the
// rest into observations), in turn, five rounds, and reports the medians and their ratio
// (goal: at most 2); then a push again with nothing new (goal: at most 5 s). The archive is a
// throw-away PostgreSQL server with PostGIS that the benchmark starts in a temporary folder.
#include "CruiseFixture.h"
#include "PostgresServer.h"
#include "store/DatabaseConnection.h"
#include "store/ObservationSchema.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlite3.h>

namespace {

QTextStream out(stdout);
// The server's inserts into a table with a spatial index take 2.8 or 4.5 s from one run to
// the next on the same rows, whoever sends them: five rounds, so that the medians compare
// like with like.
constexpr int rounds = 5;

// The columns that are not text: an empty value is NULL there, as the push sends it.
bool isTyped(const ObservationSchema::Column& column)
{
    return ObservationSchema::valueType(column) != ObservationSchema::ValueType::Text &&
           ObservationSchema::valueType(column) != ObservationSchema::ValueType::RecordType;
}

QByteArray csvValue(sqlite3_stmt* rows, int column, bool typed)
{
    if (sqlite3_column_type(rows, column) == SQLITE_NULL) {
        return {};
    }
    const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(rows, column)));
    if (typed && text.trimmed().isEmpty()) {
        return {};
    }
    return '"' + QByteArray(text).replace('"', "\"\"") + '"';
}

// The database's rows of one kind as CSV lines with the station first.
void writeCsv(const QString& databaseFile, const QString& where, const QString& csvFile)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QString sql =
        QStringLiteral("SELECT %1 FROM observations WHERE %2")
            .arg(ObservationSchema::columnNames().join(QStringLiteral(", ")), where);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &rows, nullptr);
    QFile file(csvFile);
    file.open(QIODevice::WriteOnly);
    const QList<ObservationSchema::Column>& columns = ObservationSchema::columns();
    while (sqlite3_step(rows) == SQLITE_ROW) {
        QByteArray line = "bench";
        for (int column = 0; column < columns.size(); ++column) {
            line += ',' + csvValue(rows, column, isTyped(columns.at(column)));
        }
        file.write(line + '\n');
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Seconds a process takes to the end; its output when it fails.
double timed(const QString& program, const QStringList& arguments, QString* output = nullptr)
{
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const QString said =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    if (process.exitCode() != 0) {
        out << program << " failed: " << said << Qt::endl;
    }
    if (output) {
        *output = said;
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QString missing = PostgresServer::missing();
    if (!missing.isEmpty()) {
        out << "archive push: skipped, " << missing << " is missing" << Qt::endl;
        return 0;
    }
    PostgresServer server;
    QString error;
    if (!server.start(&error)) {
        out << "archive push: the server did not start: " << error << Qt::endl;
        return 1;
    }
    QTemporaryDir dir;
    const QString storage = dir.filePath(QStringLiteral("cruise"));
    const int rows = CruiseFixture::write(storage, 60);
    const QString database = DatabaseConnection(storage).filePath();
    const QString trackCsv = dir.filePath(QStringLiteral("track.csv"));
    const QString observationsCsv = dir.filePath(QStringLiteral("observations.csv"));
    writeCsv(database, QStringLiteral("type = 'GPS'"), trackCsv);
    writeCsv(database, QStringLiteral("type IS NOT 'GPS'"), observationsCsv);

    const QStringList push{
        QStringLiteral("push"), QStringLiteral("--db"), database,
        QStringLiteral("--to"), server.conninfo(),      QStringLiteral("--station"),
        QStringLiteral("bench")};
    const QString columns =
        QStringLiteral("station, ") + ObservationSchema::columnNames().join(QStringLiteral(", "));
    const auto copyInto = [&](const QString& table, const QString& csv) {
        return QStringLiteral("\\copy %1 (%2) from '%3' with (format csv)")
            .arg(table, columns, csv);
    };
    const QStringList psqlCopy{
        QStringLiteral("-X"), QStringLiteral("-q"),
        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
        QStringLiteral("-d"), server.conninfo(),
        QStringLiteral("-c"), copyInto(QStringLiteral("track"), trackCsv),
        QStringLiteral("-c"), copyInto(QStringLiteral("observations"), observationsCsv)};
    const QString psql = QStringLiteral("/usr/lib/postgresql/15/bin/psql");
    const QString empty = QStringLiteral("TRUNCATE observations, track, pushes");

    // The first push makes the tables; then the two in turn on emptied tables.
    timed(QStringLiteral(PELAGRIN_DATA_EXECUTABLE), push);
    // The server's own vacuuming of the tables, started when it likes, would take the
    // second core from whichever of the two runs then.
    server.psql(QStringLiteral("ALTER TABLE observations SET (autovacuum_enabled = off); "
                               "ALTER TABLE track SET (autovacuum_enabled = off)"));
    QList<double> pushes;
    QList<double> copies;
    QString pushSaid;
    for (int round = 0; round < rounds; ++round) {
        server.psql(empty);
        copies << timed(psql, psqlCopy);
        server.psql(empty);
        pushes << timed(QStringLiteral(PELAGRIN_DATA_EXECUTABLE), push, &pushSaid);
    }
    const QString counted = server.psql(QStringLiteral(
        "SELECT (SELECT count(*) FROM observations) + (SELECT count(*) FROM track)"));
    QString againSaid;
    const double again = timed(QStringLiteral(PELAGRIN_DATA_EXECUTABLE), push, &againSaid);

    out << "archive push of the 60-day cruise (" << rows << " rows, " << counted
        << " in the archive): " << QString::number(median(pushes), 'f', 2)
        << " s, psql \\copy of the same rows as CSV into the same tables "
        << QString::number(median(copies), 'f', 2) << " s, ratio "
        << QString::number(median(pushes) / median(copies), 'f', 2) << " (goal 2)" << Qt::endl;
    out << "  " << pushSaid.trimmed().split('\n').last() << Qt::endl;
    out << "archive push again with nothing new: " << QString::number(again, 'f', 2)
        << " s (goal 5 s)" << Qt::endl;
    out << "  " << againSaid.trimmed().split('\n').last() << Qt::endl;
    return 0;
}
