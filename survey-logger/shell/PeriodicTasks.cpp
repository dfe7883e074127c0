/*
 * Two timers drive the work, and neither runs until start(). The GPS poll signals only when the
 * hub's receiving state differs from the last poll. Each track-log timeout is passed on as
 * trackPointDue.
 */
#include "PeriodicTasks.h"

#include "position/PositionHub.h"
#include "store/AppSettings.h"

PeriodicTasks::PeriodicTasks(AppSettings& settings, PositionHub& position, QObject* parent)
    : QObject(parent), m_settings(settings), m_position(position)
{
    m_gpsPoll.setInterval(10000);
    connect(&m_gpsPoll, &QTimer::timeout, this, &PeriodicTasks::pollGpsStatus);
    // The setting is in seconds: 5 gives 5000 ms.
    m_trackLogTimer.setInterval(settings.trackLogInterval() * 1000);
    connect(&m_trackLogTimer, &QTimer::timeout, this, &PeriodicTasks::trackPointDue);
    // A changed interval takes effect at once.
    connect(&settings, &AppSettings::trackLogIntervalChanged, this,
            [this] { m_trackLogTimer.setInterval(m_settings.trackLogInterval() * 1000); });
}

void PeriodicTasks::start()
{
    m_gpsPoll.start();
    m_trackLogTimer.start();
}

void PeriodicTasks::pollGpsStatus()
{
    const bool good = m_position.isReceivingLocations();
    // The flag starts false, so the first poll signals only if fixes already arrive.
    if (good != m_gpsStatusGood) {
        m_gpsStatusGood = good;
        emit gpsStatusGoodChanged();
    }
}
