/*
 * Turns the position hub's fix into a status text and a quality state for the views. It
 * re-evaluates on a one-second timer, on each fix-quality change and on each change of the fix
 * limits, and tells the views only when the text or the state actually differs. A stale fix while
 * the session is acquiring and the survey form says ON gives one WARNING log entry; the flag that
 * holds back repeats is cleared as soon as a refresh finds the fix within its age limit. Until
 * start() runs the timer, only those signals drive refresh.
 */
#include "FixWatch.h"

#include "EntrySession.h"
#include "position/PositionHub.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "SurveyForm.h"

FixWatch::FixWatch(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    // Each second, so the age in the text keeps moving even when no new fix arrives.
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &FixWatch::refresh);
    connect(&parts.position, &PositionHub::fixQualityChanged, this, &FixWatch::refresh);
    connect(&parts.settings, &AppSettings::fixLimitsChanged, this, &FixWatch::refresh);
}

void FixWatch::start()
{
    m_tick.start();
    // Refreshed at once so the text does not wait a whole tick.
    refresh();
}

QString FixWatch::summaryOf(int satellites, double hdop, qint64 ageSeconds)
{
    // A negative satellite count and a zero or negative HDOP both count as not reported:
    // summaryOf(-1, 0, 3) gives "? sat, HDOP ?, 3 s".
    const QString count = satellites >= 0 ? QString::number(satellites) : QStringLiteral("?");
    const QString dilution = hdop > 0 ? QString::number(hdop, 'f', 1) : QStringLiteral("?");
    return QStringLiteral("%1 sat, HDOP %2, %3 s").arg(count, dilution).arg(ageSeconds);
}

bool FixWatch::onTransect() const
{
    return m_parts.session.acquisitionMode() &&
           m_parts.surveyFields.onOffTransect() == QLatin1String("ON");
}

void FixWatch::refresh()
{
    const PositionHub& hub = m_parts.position;
    const AppSettings& settings = m_parts.settings;
    QString summary = QStringLiteral("no fix");
    QString state = QStringLiteral("none");
    bool stale = false;
    if (hub.hasFix()) {
        const qint64 age = hub.fixAge();
        summary = summaryOf(hub.satellites(), hub.hdop(), age);
        stale = age > settings.fixAgeLimit();
        // Past the hub's time-out the fix counts as none, ahead of the poor test, but stale stays
        // true so the warning below still applies.
        if (age >= PositionHub::gpsTimeout) {
            state = QStringLiteral("none");
        } else if (stale || hub.hdop() > settings.fixHdopLimit()) {
            state = QStringLiteral("poor");
        } else {
            state = QStringLiteral("good");
        }
    }
    // A fix within its age limit, or no fix at all (stale stays false), rearms the warning for the
    // next stale spell.
    if (!stale) {
        m_staleWarned = false;
    } else if (!m_staleWarned && onTransect()) {
        m_staleWarned = true;
        m_parts.log.logger(
            QStringLiteral("WARNING"),
            QStringLiteral("GPS fix is %1 s old while on transect").arg(hub.fixAge()));
    }
    if (summary != m_summary || state != m_state) {
        m_summary = summary;
        m_state = state;
        emit changed();
    }
}
