/*
 * Moves the record setting from the highest record number the database reports; when that read
 * fails, the setting is left as it was and the failure is returned.
 */
#include "RecordCounter.h"

#include "AppSettings.h"
#include "ObservationDatabase.h"

RecordCounter::RecordCounter(AppSettings& settings, ObservationDatabase& database)
    : m_settings(settings), m_database(database)
{
}

StoreResult RecordCounter::continueAfterStored()
{
    const StoreValue<int> highest = m_database.highestRecord(ObservationDatabase::allRows);
    if (highest.ok()) {
        // Set even when lower, so after a clear the numbering starts again from 0.
        m_settings.setRecord(highest.value());
    }
    return highest.result();
}

StoreResult RecordCounter::catchUpWithRecentRows()
{
    const StoreValue<int> highest = m_database.highestRecord(recentRows);
    if (highest.ok() && highest.value() > m_settings.record()) {
        m_settings.setRecord(highest.value());
    }
    return highest.result();
}
