#pragma once

#include <QObject>
#include <QTimer>

class AppSettings;
class PositionHub;

// The main window's repeating work: every 10 seconds the GPS status is read (which
// makes the position hub re-check that fixes still arrive), and every track-log
// interval a track point falls due.
class PeriodicTasks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool gpsStatusGood READ gpsStatusGood NOTIFY gpsStatusGoodChanged)

public:
    PeriodicTasks(AppSettings& settings, PositionHub& position, QObject* parent = nullptr);

    void start();
    bool gpsStatusGood() const { return m_gpsStatusGood; }
    int trackLogIntervalMs() const { return m_trackLogTimer.interval(); }

    Q_INVOKABLE void pollGpsStatus();

signals:
    void gpsStatusGoodChanged();
    void trackPointDue();

private:
    AppSettings& m_settings;
    PositionHub& m_position;
    QTimer m_gpsPoll;
    QTimer m_trackLogTimer;
    bool m_gpsStatusGood = false;
};
