#pragma once

#include "StoreResult.h"

class AppSettings;
class ObservationDatabase;

// Keeps the running record number (the setting "record") ahead of every number stored,
// so that each new row takes a number of its own.
class RecordCounter
{
public:
    // The rows the start-up looks at: the settings file lags the table by a second at
    // most, and reading the whole table would slow every start.
    static constexpr int recentRows = 100;

    RecordCounter(AppSettings& settings, ObservationDatabase& database);

    // The rows were replaced (cleared, imported): the counter continues after the highest
    // number stored, 0 for an empty table.
    StoreResult continueAfterStored();
    // At start-up: moves the counter up to the highest number among the rows stored last,
    // when the settings file fell behind them (the program ended before it caught up).
    StoreResult catchUpWithRecentRows();

private:
    AppSettings& m_settings;
    ObservationDatabase& m_database;
};
