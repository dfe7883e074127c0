#pragma once

#include "ObservationStamp.h"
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

    // The position of the observation under entry, not a number while it has none.
    double obsLatitude() const { return m_stamp.latitude(); }
    double obsLongitude() const { return m_stamp.longitude(); }
    // The stamp of the observation under entry; not taken while it is not started.
    const ObservationStamp& stamp() const { return m_stamp; }
    // The observation in the form could not be stored: it keeps its values and stamp
    // until it is stored by another submission or cleared.
    bool saveFailed() const { return m_saveFailed; }
    // Shown when Return finds values keyed but neither a species nor a comment.
    static QString noSpeciesWarning()
    {
        return QStringLiteral("the observation is NOT stored: it has no species; type the "
                              "species code (or a comment) and press Return again, or clear it");
    }

    // An observation is being keyed: it was started (stamped) or has a species or a
    // comment, and is not stored yet. Leaving the program now would lose it.
    Q_INVOKABLE bool hasUnstoredObservation() const;

    Q_INVOKABLE void setLatLonTsShortcut();
    Q_INVOKABLE void setLatLonTsComboBox();
    // Stores the observation of the main forms as a new one; false when it could not
    // be stored (the form keeps it and a warning or error says why). An empty form
    // stores nothing and is no failure.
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
    // Stamps the observation under entry with now and the current fix, and shows the
    // stamp in the form; warns when the position is missing or old.
    void takeStamp();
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
    // Position, date, time and gps_time of the observation under entry, all of one moment.
    ObservationStamp m_stamp;
    // The record number of the observation under entry, captured when it was started or
    // copied; 0 while it has none.
    int m_record = 0;
    bool m_saveFailed = false;
    // The last refusal was of a value as keyed (not a failure of the database).
    bool m_refusedAsKeyed = false;
};
