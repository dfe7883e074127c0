#pragma once

#include "position/FixStamp.h"
#include "store/StoreResult.h"
#include <functional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

class AppSettings;
class DiagnosticLog;
class EntryConfiguration;
class EntrySession;
class ObservationDatabase;
class ObservationForm;
class ObservationModel;
class ObservationRow;
class PositionHub;
class SpeciesValidator;
class SurveyForm;

// The life of an observation in the main forms: started by its first entry (which
// captures position, date, time and a record number), stored by submission, copied
// from today's last one, cleared for the next. Each stored observation joins
// today's list and is offered to the map.
class ObservationLifecycle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double obsLatitude READ obsLatitude NOTIFY observationStarted)
    Q_PROPERTY(double obsLongitude READ obsLongitude NOTIFY observationStarted)
    Q_PROPERTY(QString locationTimestamp READ locationTimestamp)
    Q_PROPERTY(bool saveFailed READ saveFailed NOTIFY saveFailedChanged)

public:
    struct Parts
    {
        AppSettings& settings;
        EntrySession& session;
        ObservationForm& userFields;
        SurveyForm& surveyFields;
        EntryConfiguration& configuration;
        SpeciesValidator& validator;
        ObservationDatabase& database;
        ObservationModel& observations;
        PositionHub& position;
        DiagnosticLog& log;
    };

    explicit ObservationLifecycle(const Parts& parts, QObject* parent = nullptr);

    // The clock of the stamps; tests set their own.
    void setClock(std::function<QDateTime()> now);

    double obsLatitude() const { return m_obsLatitude; }
    double obsLongitude() const { return m_obsLongitude; }
    QString locationTimestamp() const { return m_locationTimestamp; }
    // The observation in the form could not be stored: it keeps its values and stamp
    // until it is stored by another submission or cleared.
    bool saveFailed() const { return m_saveFailed; }

    // An observation is being keyed: it was started (stamped) or has a species or a
    // comment, and is not stored yet. Leaving the program now would lose it.
    Q_INVOKABLE bool hasUnstoredObservation() const;

    Q_INVOKABLE void setLatLonTsShortcut();
    Q_INVOKABLE void setLatLonTsComboBox();
    // Stores the observation of the main forms as a new one; false when it could not
    // be stored (the form keeps it, see saveFailed()).
    Q_INVOKABLE bool submitObs();
    Q_INVOKABLE void copyLastObs();
    Q_INVOKABLE void clearObs();
    // The record numbers were handed on (the rows were cleared or imported): the
    // observation under entry gives up the number it captured and takes the next one
    // when it is stored.
    void dropRecordNumber() { m_record = 0; }
    // Fills today's list from the database and offers each observation to the map.
    Q_INVOKABLE void getAllObservations();
    // Offers every observation of today's list to the map again (a new view is shown).
    void redrawTodaysObservations();

signals:
    void observationStarted();
    void saveFailedChanged();
    // The keyboard should go back to the hotkeys.
    void hotkeyModeRequested();
    // Requests to the loaded map view.
    void displayObservationPoint(const QString& tripId, const QString& lon, const QString& lat,
                                 const QString& species, const QString& count,
                                 const QString& timestamp);
    void deleteObservationPoint(const QString& timestamp);
    void clearGraphics();

private:
    bool started() const;
    // A date and time for a new observation: now, or the next second without one.
    QDateTime freeMoment(QDateTime moment) const;
    // Advances the record counter and returns the number it reached.
    int takeRecordNumber();
    StoreResult store();
    ObservationRow observationRow(int record, const QDateTime& now) const;
    QVariantMap listItem(int record) const;
    void fillFromRow(const QVariantMap& row);
    // Asks the map to draw one item of the observation list.
    void displayListItem(const QVariantMap& item);
    void setSaveFailed(bool failed);

    Parts m_parts;
    std::function<QDateTime()> m_now;
    double m_obsLatitude = 0.0;
    double m_obsLongitude = 0.0;
    QString m_locationTimestamp;
    FixStamp m_fixStamp; // the quality of the fix whose position the observation took
    // The record number of the observation under entry, captured when it was started or
    // copied; 0 while it has none.
    int m_record = 0;
    bool m_saveFailed = false;
};
