/*
 * Redraws today's observations and track on a newly shown map view, deferred by a zero-delay
 * single-shot timer.
 */
#include "DayOnMap.h"

#include "ObservationLifecycle.h"
#include "TrackLogger.h"

DayOnMap::DayOnMap(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts)
{
    // Starting an already pending single-shot timer restarts it, so calls made in one turn give
    // one timeout.
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &DayOnMap::drawDay);
}

void DayOnMap::viewShown()
{
    m_pending.start();
}

void DayOnMap::drawDay()
{
    m_parts.lifecycle.redrawTodaysObservations();
    m_parts.trackLogger.drawTodaysTrack();
    emit dayDrawn();
}
