#pragma once

#include <functional>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>

class AppSettings;
class DiagnosticLog;
class EntrySession;
class ObservationDatabase;
class ObservationForm;
class PositionHub;
class SurveyForm;

// Stores the vessel's position as a track point ("GPS" row) at every tick of the
// track-log timer while acquisition is on and fixes arrive, and keeps the track of
// the loaded map view up to date.
class TrackLogger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool mapViewLoaded READ mapViewLoaded WRITE setMapViewLoaded NOTIFY mapViewLoadedChanged)

public:
    struct Parts
    {
        AppSettings& settings;
        EntrySession& session;
        SurveyForm& surveyFields;
        ObservationForm& userFields;
        ObservationDatabase& database;
        PositionHub& position;
        DiagnosticLog& log;
    };

    // Minimum seconds, exclusive, between two updates of the drawn track.
    static constexpr int mapTrackInterval = 5;

    explicit TrackLogger(const Parts& parts, QObject* parent = nullptr);

    // The clock of the stamps; tests set their own.
    void setClock(std::function<QDateTime()> now);

    // Whether the map holder has a view loaded; the main window keeps it current.
    bool mapViewLoaded() const { return m_mapViewLoaded; }
    void setMapViewLoaded(bool loaded);
    QString lastMapTrackTimestamp() const { return m_lastMapTrackTimestamp; }
    // While held (an import fills the table and hands the record numbers on after it),
    // ticks store no point and take no number.
    void setHeld(bool held) { m_held = held; }

    Q_INVOKABLE void submitTrackPoint();
    Q_INVOKABLE void updateMapTrack(const QString& timestamp);
    Q_INVOKABLE void clearTrack();
    // The stored rows were replaced: the drawn track is removed and, when the track is
    // drawn, drawn again from today's stored positions.
    void reloadTrack();
    // A new map view is shown: it draws the whole of today's stored track (at most the
    // track's vertex limit, newest kept), when the track is drawn at all.
    void drawTodaysTrack();

signals:
    void mapViewLoadedChanged();
    // The tile-package view replaces its whole track with these [lon, lat] pairs.
    void tilePackageTrackUpdated(const QVariantList& coordinates);
    // The loaded view removes its drawn track.
    void trackClearRequested();

private:
    void drawTrack(const QList<QVariantList>& positions);
    // The basemap is a tile package or an MBTiles file: the view takes the whole track.
    bool tilePackageViewShown() const;

    Parts m_parts;
    std::function<QDateTime()> m_now;
    qint64 m_lastStoredSecond = -1;
    bool m_mapViewLoaded = false;
    bool m_held = false;
    QString m_lastMapTrackTimestamp = QStringLiteral("1970-01-01T00:00:00Z");
};
