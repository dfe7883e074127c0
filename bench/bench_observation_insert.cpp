// One durable observation insert through the observation database (the full
// 40-column row in its own transaction, as a submission stores it) next to the
// same row written with the raw SQLite API (prepared once, BEGIN/INSERT/COMMIT),
// on the same disk, for both journal modes; a whole observation keyed through the
// hotkey engine, next to the same raw insert; and the SQLite work a keyed observation
// cannot do without, in raw calls, as its floor.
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

// One database file written with the raw SQLite API: the observation table, its
// 40-column insert prepared once and the values as plain bytes, made before timing.
class RawDatabase
{
public:
    RawDatabase(const QString& folder, bool wal)
    {
        const QByteArray path = (folder + QStringLiteral("/raw.sqlite")).toUtf8();
        sqlite3_open(path.constData(), &m_db);
        sqlite3_exec(m_db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        for (const QString& sql :
             {ObservationSchema::createObservationsTable(),
              ObservationSchema::createObservationIndex(), ObservationSchema::createLogTable()}) {
            sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        const ObservationRow sample = fullRow(0);
        QStringList marks;
        marks.fill(QStringLiteral("?"), sample.columns().size());
        const QByteArray sql = (QStringLiteral("INSERT OR REPLACE INTO observations (") +
                                sample.columns().join(", ") + ") VALUES (" + marks.join(", ") + ")")
                                   .toUtf8();
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_insert, nullptr);
        for (const QVariant& value : sample.values()) {
            m_texts.push_back(value.toString().toUtf8());
        }
        const QStringList columns = sample.columns();
        m_recordColumn = int(columns.indexOf("record"));
        m_dateColumn = int(columns.indexOf("date"));
        m_timeColumn = int(columns.indexOf("time"));
        m_latitudeColumn = int(columns.indexOf("latitude_wgs84"));
        m_longitudeColumn = int(columns.indexOf("longitude_wgs84"));
        for (int day = 0; day < 3660; ++day) {
            m_dates.push_back(QDate(2026, 1, 1).addDays(day).toString(Qt::ISODate).toUtf8());
        }
    }
    ~RawDatabase()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    sqlite3* db() const { return m_db; }
    const QByteArray& date(int64_t n) const { return m_dates[size_t(n / 86400) % m_dates.size()]; }
    const char* time(int64_t n)
    {
        const int s = int(n % 86400);
        std::snprintf(m_time, sizeof m_time, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return m_time;
    }

    // Row n in its own transaction; only the record number, date and time change.
    void insert(int64_t n, benchmark::State& state)
    {
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < int(m_texts.size()); ++i) {
            if (i == m_recordColumn) {
                sqlite3_bind_int64(m_insert, i + 1, n);
            } else if (i == m_latitudeColumn || i == m_longitudeColumn) {
                sqlite3_bind_double(m_insert, i + 1,
                                    i == m_latitudeColumn ? 56.123456 : -170.654321);
            } else if (i == m_dateColumn) {
                sqlite3_bind_text(m_insert, i + 1, date(n).constData(), int(date(n).size()),
                                  SQLITE_STATIC);
            } else if (i == m_timeColumn) {
                sqlite3_bind_text(m_insert, i + 1, time(n), -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_text(m_insert, i + 1, m_texts[size_t(i)].constData(),
                                  int(m_texts[size_t(i)].size()), SQLITE_STATIC);
            }
        }
        check(sqlite3_step(m_insert), m_db, state);
        sqlite3_reset(m_insert);
        check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr), m_db, state);
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    std::vector<QByteArray> m_texts;
    std::vector<QByteArray> m_dates;
    int m_recordColumn = -1;
    int m_dateColumn = -1;
    int m_timeColumn = -1;
    int m_latitudeColumn = -1;
    int m_longitudeColumn = -1;
    char m_time[16] = {};
};

void rawSqliteInsert(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    RawDatabase raw(dir.path(), static_cast<Mode>(state.range(0)) == Mode::Wal);
    int64_t n = 0;
    for (auto _ : state) {
        raw.insert(n++, state);
    }
}

// The least a keyed observation must ask of SQLite, in raw calls: the look-up of its
// second, two log entries before the row and one after it, each committed by itself at
// synchronous NORMAL, and the row at FULL (the level changed only when it must). What a
// keyed observation costs beyond this is the program's own work.
void rawKeyedFloor(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    RawDatabase raw(dir.path(), true);
    sqlite3* db = raw.db();
    sqlite3_stmt* taken = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT 1 FROM observations WHERE type = 'USER' AND date = ? AND time = ?",
                       -1, &taken, nullptr);
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO log (ts, level, message) VALUES (?, ?, ?)", -1, &entry,
                       nullptr);
    auto logEntry = [&](const char* level, const char* message) {
        sqlite3_bind_text(entry, 1, "2026-07-14T06:00:00.000Z", -1, SQLITE_STATIC);
        sqlite3_bind_text(entry, 2, level, -1, SQLITE_STATIC);
        sqlite3_bind_text(entry, 3, message, -1, SQLITE_STATIC);
        check(sqlite3_step(entry), db, state);
        sqlite3_reset(entry);
    };
    int64_t n = 0;
    for (auto _ : state) {
        sqlite3_bind_text(taken, 1, raw.date(n).constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(taken, 2, raw.time(n), -1, SQLITE_STATIC);
        check(sqlite3_step(taken), db, state);
        sqlite3_reset(taken);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        logEntry("DEBUG", "submitObs from hot key");
        logEntry("DEBUG", "in setHotkeyMode");
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        raw.insert(n++, state);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        logEntry("INFO", "submitted obs NOFU, 30");
    }
    sqlite3_finalize(taken);
    sqlite3_finalize(entry);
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
BENCHMARK(rawKeyedFloor)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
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
