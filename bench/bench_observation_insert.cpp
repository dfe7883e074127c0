// One durable observation insert through the observation database (the full
// 40-column row in its own transaction, as a submission stores it) next to the
// same row written with the raw SQLite API (prepared once, BEGIN/INSERT/COMMIT),
// on the same disk, for both journal modes; and a whole observation keyed through
// the hotkey engine, next to the same raw insert.
#include "entry/HotkeyEngine.h"
#include "entry/ObservationLifecycle.h"
#include "map/MapHandler.h"
#include "shell/AppCore.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTime>
#include <sqlite3.h>
#include <vector>

namespace {

using Mode = DatabaseConnection::JournalMode;

QString timeOf(int64_t n)
{
    return QTime(0, 0).addSecs(static_cast<int>(n % 86400)).toString(QStringLiteral("hh:mm:ss"));
}

QString dateOf(int64_t n)
{
    return QDate(2026, 1, 1).addDays(n / 86400).toString(Qt::ISODate);
}

ObservationRow fullRow(int64_t n)
{
    ObservationRow row;
    const QVariantList values = {"RV Tiglax",
                                 "300",
                                 "TGX-2026-07",
                                 "12",
                                 static_cast<qlonglong>(n),
                                 "KJK",
                                 "MLR",
                                 "good",
                                 "fair",
                                 "3",
                                 "overcast",
                                 "90",
                                 "light",
                                 "pancake",
                                 "2",
                                 "ON",
                                 "Offshore",
                                 "Port",
                                 "NOFU",
                                 "30",
                                 "Flying",
                                 "Feeding",
                                 "Adult",
                                 "Unknown",
                                 "Light",
                                 "150",
                                 "45",
                                 "2",
                                 "u1",
                                 "u2",
                                 "free text",
                                 "17",
                                 56.123456,
                                 -170.654321,
                                 dateOf(n),
                                 timeOf(n),
                                 "a flock of fulmars following the ship",
                                 "F12",
                                 "2026-01-01T00:00:00-0900",
                                 "USER"};
    const QStringList names = ObservationSchema::columnNames();
    for (int i = 0; i < names.size(); ++i) {
        row.set(names.at(i), values.at(i));
    }
    return row;
}

// A folder on the disk the program would use, not a memory file system.
QString benchFolder()
{
    return QDir::currentPath() + QStringLiteral("/bench-data-XXXXXX");
}

void observationDatabaseInsert(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    const DatabaseConnection connection(dir.path(), static_cast<Mode>(state.range(0)));
    DiagnosticLog log(connection);
    ObservationDatabase database(connection, log);
    database.dbInit();
    int64_t n = 0;
    // A submission's path: the row is built, then stored with its same-second check.
    for (auto _ : state) {
        ObservationRow row = fullRow(n++);
        const StoreResult stored = database.insertNewObservation(row);
        if (!stored.ok()) {
            state.SkipWithError(stored.error().toUtf8().constData());
            break;
        }
    }
    connection.close();
}

void check(int rc, sqlite3* db, benchmark::State& state)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        state.SkipWithError(sqlite3_errmsg(db));
    }
}

void rawSqliteInsert(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    const QByteArray path = (dir.path() + QStringLiteral("/raw.sqlite")).toUtf8();
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    const bool wal = static_cast<Mode>(state.range(0)) == Mode::Wal;
    sqlite3_exec(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, ObservationSchema::createObservationsTable().toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, ObservationSchema::createObservationIndex().toUtf8().constData(), nullptr,
                 nullptr, nullptr);
    const ObservationRow sample = fullRow(0);
    QStringList marks;
    marks.fill(QStringLiteral("?"), sample.columns().size());
    const QByteArray sql = (QStringLiteral("INSERT OR REPLACE INTO observations (") +
                            sample.columns().join(", ") + ") VALUES (" + marks.join(", ") + ")")
                               .toUtf8();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &insert, nullptr);
    // The same values as plain bytes, made before timing; only the record number, date and
    // time change from row to row.
    const QStringList columns = sample.columns();
    std::vector<QByteArray> texts;
    for (const QVariant& value : sample.values()) {
        texts.push_back(value.toString().toUtf8());
    }
    const int recordColumn = int(columns.indexOf("record"));
    const int dateColumn = int(columns.indexOf("date"));
    const int timeColumn = int(columns.indexOf("time"));
    const int latitudeColumn = int(columns.indexOf("latitude_wgs84"));
    const int longitudeColumn = int(columns.indexOf("longitude_wgs84"));
    std::vector<QByteArray> dates;
    for (int day = 0; day < 3660; ++day) {
        dates.push_back(QDate(2026, 1, 1).addDays(day).toString(Qt::ISODate).toUtf8());
    }
    char time[16];
    int64_t n = 0;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < int(texts.size()); ++i) {
            if (i == recordColumn) {
                sqlite3_bind_int64(insert, i + 1, n);
            } else if (i == latitudeColumn || i == longitudeColumn) {
                sqlite3_bind_double(insert, i + 1, i == latitudeColumn ? 56.123456 : -170.654321);
            } else if (i == dateColumn) {
                const QByteArray& date = dates[size_t(n / 86400) % dates.size()];
                sqlite3_bind_text(insert, i + 1, date.constData(), int(date.size()), SQLITE_STATIC);
            } else if (i == timeColumn) {
                const int s = int(n % 86400);
                std::snprintf(time, sizeof time, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
                sqlite3_bind_text(insert, i + 1, time, -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_text(insert, i + 1, texts[size_t(i)].constData(),
                                  int(texts[size_t(i)].size()), SQLITE_STATIC);
            }
        }
        ++n;
        check(sqlite3_step(insert), db, state);
        sqlite3_reset(insert);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, state);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// A whole keyed observation, as an observer enters it: the Northern Fulmar key,
// two digits and Return, from the first key to the committed row.
void keyedObservation(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    PositionHub position(*LocationHandler::instance());
    MapConfiguration mapConfiguration;
    MapHandler hub(position, mapConfiguration);
    AppCore core(hub, dir.path(), dir.filePath(QStringLiteral("settings.ini")));
    core.runStartupWork();
    // At sea, with a fix just in: the observation takes the ship's position.
    LocationHandler::Location fix;
    fix.latitude = 57.1;
    fix.longitude = -170.2;
    fix.timestamp = QDateTime::currentSecsSinceEpoch();
    LocationHandler::instance()->locationReceived(fix);
    QDateTime now(QDate(2026, 7, 14), QTime(6, 0, 0));
    core.lifecycle().setClock([&now] { return now; });
    HotkeyEngine& keys = core.hotkeyEngine();
    for (auto _ : state) {
        keys.processKey(QStringLiteral("Ctrl+1"));
        keys.processKey(QStringLiteral("3"));
        keys.processKey(QStringLiteral("0"));
        keys.processKey(QStringLiteral("Return"));
        now = now.addSecs(1);
    }
}

void journalModes(benchmark::internal::Benchmark* b)
{
    b->ArgName("wal")->Arg(static_cast<int>(Mode::Delete))->Arg(static_cast<int>(Mode::Wal));
    b->Unit(benchmark::kMicrosecond)->MinTime(2.0);
}

} // namespace

BENCHMARK(observationDatabaseInsert)->Apply(journalModes);
BENCHMARK(rawSqliteInsert)->Apply(journalModes);
BENCHMARK(keyedObservation)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    // The sample configuration and settings go to a home of the benchmark's own.
    QTemporaryDir home(benchFolder());
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
