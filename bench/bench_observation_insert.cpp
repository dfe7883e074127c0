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
#include <chrono>
#include <cstdio>
#include <functional>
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
class RawKeyedFloor
{
public:
    explicit RawKeyedFloor(const QString& folder) : m_raw(folder, true)
    {
        sqlite3_prepare_v2(m_raw.db(),
                           "SELECT 1 FROM observations WHERE type = 'USER' AND date = ? AND "
                           "time = ?",
                           -1, &m_taken, nullptr);
        sqlite3_prepare_v2(m_raw.db(), "INSERT INTO log (ts, level, message) VALUES (?, ?, ?)", -1,
                           &m_entry, nullptr);
    }
    ~RawKeyedFloor()
    {
        sqlite3_finalize(m_taken);
        sqlite3_finalize(m_entry);
    }
    RawKeyedFloor(const RawKeyedFloor&) = delete;
    RawKeyedFloor& operator=(const RawKeyedFloor&) = delete;

    void observation(benchmark::State& state)
    {
        sqlite3* db = m_raw.db();
        sqlite3_bind_text(m_taken, 1, m_raw.date(m_n).constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(m_taken, 2, m_raw.time(m_n), -1, SQLITE_STATIC);
        check(sqlite3_step(m_taken), db, state);
        sqlite3_reset(m_taken);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        logEntry("DEBUG", "submitObs from hot key", state);
        logEntry("DEBUG", "in setHotkeyMode", state);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        m_raw.insert(m_n++, state);
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        logEntry("INFO", "submitted obs NOFU, 30", state);
    }

private:
    void logEntry(const char* level, const char* message, benchmark::State& state)
    {
        sqlite3_bind_text(m_entry, 1, "2026-07-14T06:00:00.000Z", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_entry, 2, level, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_entry, 3, message, -1, SQLITE_STATIC);
        check(sqlite3_step(m_entry), m_raw.db(), state);
        sqlite3_reset(m_entry);
    }

    RawDatabase m_raw;
    sqlite3_stmt* m_taken = nullptr;
    sqlite3_stmt* m_entry = nullptr;
    int64_t m_n = 0;
};

void rawKeyedFloor(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    RawKeyedFloor floor(dir.path());
    for (auto _ : state) {
        floor.observation(state);
    }
}

// The program at sea, with a fix just in: observations keyed through the hotkey engine
// as an observer enters them (the Northern Fulmar key, two digits and Return), a second
// apart.
class KeyedSession
{
public:
    explicit KeyedSession(const QString& folder)
        : m_position(*LocationHandler::instance()), m_hub(m_position, m_mapConfiguration),
          m_core(m_hub, folder, folder + QStringLiteral("/settings.ini"))
    {
        m_core.runStartupWork();
        LocationHandler::Location fix;
        fix.latitude = 57.1;
        fix.longitude = -170.2;
        fix.timestamp = QDateTime::currentSecsSinceEpoch();
        LocationHandler::instance()->locationReceived(fix);
        m_core.lifecycle().setClock([this] { return m_now; });
    }

    void observation()
    {
        HotkeyEngine& keys = m_core.hotkeyEngine();
        keys.processKey(QStringLiteral("Ctrl+1"));
        keys.processKey(QStringLiteral("3"));
        keys.processKey(QStringLiteral("0"));
        keys.processKey(QStringLiteral("Return"));
        m_now = m_now.addSecs(1);
    }

private:
    PositionHub m_position;
    MapConfiguration m_mapConfiguration;
    MapHandler m_hub;
    AppCore m_core;
    QDateTime m_now{QDate(2026, 7, 14), QTime(6, 0, 0)};
};

// A whole keyed observation, from the first key to the committed row.
void keyedObservation(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    KeyedSession session(dir.path());
    for (auto _ : state) {
        session.observation();
    }
}

// The keyed observation, the raw insert and the floor taken in turn on the same disk, so
// that their ratios hold while the disk's speed drifts (on a shared machine it does, by a
// third, from one benchmark to the next). The order turns round from one observation to
// the next, so that none always follows the same one. Reports the three mean times and
// the two ratios as counters.
void keyedInTurnWithRaw(benchmark::State& state)
{
    QTemporaryDir dir(benchFolder());
    QDir(dir.path()).mkpath(QStringLiteral("keyed"));
    QDir(dir.path()).mkpath(QStringLiteral("floor"));
    KeyedSession session(dir.filePath(QStringLiteral("keyed")));
    RawDatabase raw(dir.path(), true);
    RawKeyedFloor floor(dir.filePath(QStringLiteral("floor")));
    int64_t n = 0;
    const std::function<void()> work[3] = {[&] { session.observation(); },
                                           [&] { raw.insert(n++, state); },
                                           [&] { floor.observation(state); }};
    std::chrono::duration<double, std::micro> spent[3] = {};
    int turn = 0;
    for (auto _ : state) {
        for (int step = 0; step < 3; ++step) {
            const int which = (turn + step) % 3;
            const auto start = std::chrono::steady_clock::now();
            work[which]();
            spent[which] += std::chrono::steady_clock::now() - start;
        }
        turn = (turn + 1) % 3;
    }
    const double count = static_cast<double>(state.iterations());
    state.counters["keyed_us"] = spent[0].count() / count;
    state.counters["raw_us"] = spent[1].count() / count;
    state.counters["floor_us"] = spent[2].count() / count;
    state.counters["keyed_to_raw"] = spent[0].count() / spent[1].count();
    state.counters["floor_to_raw"] = spent[2].count() / spent[1].count();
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
BENCHMARK(keyedInTurnWithRaw)->Unit(benchmark::kMicrosecond)->MinTime(4.0);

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
