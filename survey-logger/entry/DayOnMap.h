#pragma once

#include <QObject>
#include <QTimer>

class ObservationLifecycle;
class TrackLogger;

// Draws the day on every map view the main window shows anew (at start, after another
// basemap or tile folder): today's observations, those of the recent-observations list,
// and today's track from the database. A newly built view starts empty, so without this
// it would show only what happens after it was built.
class DayOnMap : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        ObservationLifecycle& lifecycle;
        TrackLogger& trackLogger;
    };

    explicit DayOnMap(const Parts& parts, QObject* parent = nullptr);

    // The map holder shows a new view. The day is drawn on the next turn of the event
    // loop, once the holder passes the core's requests to that view; several calls in one
    // turn draw it once.
    Q_INVOKABLE void viewShown();

signals:
    void dayDrawn();

private:
    void drawDay();

    Parts m_parts;
    QTimer m_pending;
};
