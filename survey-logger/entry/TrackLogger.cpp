/*
 * Writes a "GPS" track-point row each time submitTrackPoint is called while acquisition is on and
 * fixes arrive, at most one per clock second, and keeps the map's drawn track in step. After a
 * stored point, updateMapTrack re-reads the day's positions at most once per mapTrackInterval and
 * hands them to drawTrack. drawTrack gives a tile-package view the whole list as [lon, lat] pairs
 * and the tile-cache view only the newest point. drawTodaysTrack and reloadTrack redraw from the
 * store when a view appears or the rows are replaced.
 */
#include "TrackLogger.h"

#include "EntrySession.h"
#include "FormColumns.h"
#include "ObservationForm.h"
#include "position/FixStamp.h"
#include "position/PositionHub.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "SurveyForm.h"
#include "TextFormats.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <QElapsedTimer>
#include <QRandomGenerator>

namespace {

bool awayFromZero(double degrees)
{
    // Positions within 0.0001 degrees of zero count as no fix: 0.00005 gives false.
    return degrees > 0.0001 || degrees < -0.0001; // false for not-a-number too
}

QDateTime momentOf(const QString& timestamp)
{
    QDateTime moment = QDateTime::fromString(timestamp, Qt::ISODate);
    if (!moment.isValid()) { // a stamp with a basic offset, +hhmm
        // The first 19 characters are the local date and time. The rest is read as a sign, two
        // hour digits and two minute digits: "-0330" gives -(3*3600 + 30*60) = -12600 seconds.
        moment = QDateTime::fromString(timestamp.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        const QString offset = timestamp.mid(19);
        const int sign = offset.startsWith(QLatin1Char('-')) ? -1 : 1;
        const int seconds =
            sign * (offset.mid(1, 2).toInt() * 3600 + offset.mid(3, 2).toInt() * 60);
        moment.setOffsetFromUtc(seconds);
    }
    return moment;
}

// Whether a stored [lat, lon] pair holds a position (an observation keyed before the
// first fix has none).
bool holdsPosition(const QVariantList& position)
{
    bool latitudeOk = false;
    bool longitudeOk = false;
    if (position.size() < 2 || position.at(0).isNull() || position.at(1).isNull()) {
        return false;
    }
    // Only whether each entry converts to a number matters; the converted values themselves are
    // dropped.
    position.at(0).toDouble(&latitudeOk);
    position.at(1).toDouble(&longitudeOk);
    return latitudeOk && longitudeOk;
}

} // namespace

// The default clock is the current local time; setClock replaces it.
TrackLogger::TrackLogger(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_now([] { return QDateTime::currentDateTime(); })
{
}

void TrackLogger::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

void TrackLogger::setMapViewLoaded(bool loaded)
{
    // The signal fires only on a real change.
    if (loaded != m_mapViewLoaded) {
        m_mapViewLoaded = loaded;
        emit mapViewLoadedChanged();
    }
}

void TrackLogger::submitTrackPoint()
{
    // Evaluated on every tick, so that the GPS status keeps following the fixes.
    const bool receiving = m_parts.position.isReceivingLocations();
    // These returns, and the same-second one below, all come before a record number is taken.
    if (m_held || !m_parts.session.acquisitionMode() || !receiving) {
        return;
    }
    const QDateTime now = m_now();
    // A late tick of the timer followed by a prompt one can fall in the second already
    // stored: one track point per second is all the table keeps.
    if (now.toSecsSinceEpoch() == m_lastStoredSecond) {
        return;
    }
    const double latitude = m_parts.position.currentPosition().latitude();
    const double longitude = m_parts.position.currentPosition().longitude();
    AppSettings& settings = m_parts.settings;
    // The number is taken before the position check, so a tick at a position near 0,0 uses a
    // number and stores no row. A failed insert has used its number too.
    settings.setRecord(settings.record() + 1);
    if (!awayFromZero(latitude) || !awayFromZero(longitude)) {
        return;
    }
    // One stamp serves both the gps_time column and the map-track update, so both see the same
    // second.
    const QString timestamp = TextFormats::localTimestampFromTimestamp(now);
    ObservationRow row;
    FormColumns(m_parts.surveyFields, m_parts.userFields).fillTrackPointRow(row);
    row.set(QStringLiteral("record"), QString::number(settings.record()));
    row.set(QStringLiteral("latitude_wgs84"), latitude);
    row.set(QStringLiteral("longitude_wgs84"), longitude);
    row.set(QStringLiteral("date"), TextFormats::localDateFromTimestamp(now));
    row.set(QStringLiteral("time"), TextFormats::localTimeFromTimestamp(now));
    row.set(QStringLiteral("gps_time"), timestamp);
    row.set(QStringLiteral("type"), QStringLiteral("GPS"));
    FixStamp::of(m_parts.position).fillRow(row);
    const StoreResult stored = m_parts.database.insertTrackPoint(row);
    if (!stored.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in submitTrackPoint: ") + stored.error());
        return;
    }
    // Set only after a successful insert, so after a failure another tick in the same second may
    // try again.
    m_lastStoredSecond = now.toSecsSinceEpoch();
    if (settings.drawMapTrack()) {
        updateMapTrack(timestamp);
    }
}

void TrackLogger::updateMapTrack(const QString& timestamp)
{
    const QDateTime moment = momentOf(timestamp);
    // The stamps are compared in whole seconds. With the last draw at 10:00:00, a point at
    // 10:00:05 is skipped and one at 10:00:06 redraws.
    if (moment.toSecsSinceEpoch() - momentOf(m_lastMapTrackTimestamp).toSecsSinceEpoch() <=
        mapTrackInterval) {
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const StoreValue<QList<QVariantList>> stored = m_parts.database.positionsOn(
        TextFormats::localDateFromTimestamp(moment), m_parts.position.maxTrackVertices());
    if (!stored.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in updateMapTrack: ") + stored.error());
        return;
    }
    const QList<QVariantList>& positions = stored.value();
    // The last-draw stamp below moves on even without a loaded view, so the interval also limits
    // the store query.
    if (m_mapViewLoaded && !positions.isEmpty()) {
        drawTrack(positions);
    }
    m_lastMapTrackTimestamp = timestamp;
    const qint64 elapsed = clock.elapsed();
    if (elapsed > 500) {
        m_parts.log.logger(QStringLiteral("DEBUG"), QStringLiteral("updateMapTrack warning: ") +
                                                        QString::number(elapsed) +
                                                        QStringLiteral(" ms to create track"));
    }
    // Besides slow runs, about one call in ten logs its timing at random.
    if (QRandomGenerator::global()->generateDouble() > 0.9) {
        m_parts.log.logger(QStringLiteral("DEBUG"),
                           QString::number(elapsed) + QStringLiteral(" ms to create track"));
    }
}

bool TrackLogger::tilePackageViewShown() const
{
    return m_parts.settings.useTPK() || m_parts.settings.useMBTiles();
}

// Expects a non-empty, newest-first list of [lat, lon] pairs; each pair is swapped to [lon, lat]
// for the views.
void TrackLogger::drawTrack(const QList<QVariantList>& positions)
{
    if (m_parts.settings.noMap()) {
        return;
    }
    if (tilePackageViewShown()) {
        QVariantList coordinates;
        for (const QVariantList& position : positions) {
            coordinates.append(QVariant(QVariantList{position.at(1), position.at(0)}));
        }
        emit tilePackageTrackUpdated(coordinates);
        return;
    }
    // The tile-cache view appends only the newest position.
    m_parts.position.addTrackPoint({positions.first().at(1), positions.first().at(0)});
}

void TrackLogger::drawTodaysTrack()
{
    if (!m_parts.settings.drawMapTrack() || m_parts.settings.noMap()) {
        return;
    }
    const StoreValue<QList<QVariantList>> stored = m_parts.database.positionsOn(
        TextFormats::localDateFromTimestamp(m_now()), m_parts.position.maxTrackVertices());
    if (!stored.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in drawTodaysTrack: ") + stored.error());
        return;
    }
    QList<QVariantList> positions; // newest first, [lat, lon]
    std::copy_if(stored.value().cbegin(), stored.value().cend(), std::back_inserter(positions),
                 holdsPosition);
    // With nothing left, the drawn track stays as it was.
    if (positions.isEmpty()) {
        return;
    }
    if (tilePackageViewShown()) {
        drawTrack(positions);
        return;
    }
    // The tile-cache view's line grows at its end: the points go in oldest first.
    m_parts.position.setTrackLog({});
    // Emptying the track log just before keeps the day's points from landing on a track already
    // drawn; reverse iteration walks the newest-first list from its oldest end.
    for (auto position = positions.crbegin(); position != positions.crend(); ++position) {
        m_parts.position.addTrackPoint({position->at(1), position->at(0)});
    }
}

void TrackLogger::reloadTrack()
{
    clearTrack();
    // The epoch stamp puts the last draw far in the past, so the update below passes the interval
    // check at once.
    m_lastMapTrackTimestamp = QStringLiteral("1970-01-01T00:00:00Z");
    if (m_parts.settings.drawMapTrack()) {
        updateMapTrack(TextFormats::localTimestampFromTimestamp(m_now()));
    }
}

void TrackLogger::clearTrack()
{
    // Without a loaded view there is nothing to clear, and no signal is sent.
    if (m_mapViewLoaded) {
        emit trackClearRequested();
    }
}
