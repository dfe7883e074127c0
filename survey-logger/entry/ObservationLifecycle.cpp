#include "ObservationLifecycle.h"

#include "EntryConfiguration.h"
#include "EntrySession.h"
#include "ObservationForm.h"
#include "ObservationModel.h"
#include "position/PositionHub.h"
#include "SpeciesValidator.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "store/ObservationSchema.h"
#include "SurveyForm.h"
#include "TextFormats.h"

#include <cmath>
#include <QTimer>

namespace {

// Numbers that mean "no value" (zero, not a number) are stored as NULL.
QVariant numberOrNull(double value)
{
    return std::isnan(value) || value == 0.0 ? QVariant() : QVariant(value);
}

} // namespace

ObservationLifecycle::ObservationLifecycle(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_now([] { return QDateTime::currentDateTime(); })
{
}

void ObservationLifecycle::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

bool ObservationLifecycle::started() const
{
    const ObservationForm& form = m_parts.userFields;
    return !form.date().isEmpty() || !form.time().isEmpty() || !form.lat().isEmpty() ||
           !form.lon().isEmpty();
}

QDateTime ObservationLifecycle::freeMoment(QDateTime moment) const
{
    QString error;
    while (m_parts.database.observationExistsAt(TextFormats::localDateFromTimestamp(moment),
                                                TextFormats::localTimeFromTimestamp(moment),
                                                &error)) {
        moment = moment.addSecs(1);
    }
    return moment;
}

void ObservationLifecycle::setLatLonTsShortcut()
{
    if (m_parts.session.isEditing() || started()) {
        return;
    }
    const QGeoCoordinate position = m_parts.position.currentPosition();
    ObservationForm& form = m_parts.userFields;
    form.setLat(QString::number(position.latitude(), 'f', 6));
    form.setLon(QString::number(position.longitude(), 'f', 5));
    m_obsLatitude = position.latitude();
    m_obsLongitude = position.longitude();
    const QDateTime moment = freeMoment(m_now());
    form.setDate(TextFormats::localDateFromTimestamp(moment));
    form.setTime(TextFormats::localTimeFromTimestamp(moment));
    m_parts.settings.setRecord(m_parts.settings.record() + 1);
    emit observationStarted();
}

void ObservationLifecycle::setLatLonTsComboBox()
{
    setLatLonTsShortcut();
}

void ObservationLifecycle::submitObs()
{
    const int record =
        m_parts.session.isEditing() ? m_parts.session.editingRecord() : m_parts.settings.record();
    emit hotkeyModeRequested();
    ObservationForm& form = m_parts.userFields;
    if (!form.species().isEmpty() || !form.comments().isEmpty()) {
        const QString error = store(record);
        if (!error.isEmpty()) {
            m_parts.log.logger(QStringLiteral("ERROR"),
                               QStringLiteral("error in submitObs: ") + error);
        }
    }
    m_parts.session.setAcquisitionMode(true);
}

QString ObservationLifecycle::store(int record)
{
    ObservationForm& form = m_parts.userFields;
    if (form.lat().isEmpty()) {
        setLatLonTsShortcut();
    }
    const QDateTime now = m_now();
    ObservationRow row = observationRow(record, now);
    const QString error = m_parts.session.isEditing() ? m_parts.database.insertObservation(row)
                                                      : m_parts.database.insertNewObservation(row);
    if (!error.isEmpty()) {
        return error; // the form keeps the observation for another try
    }
    // The stored date and time (moved on when its second was taken); the flock id
    // stays the one stored even when it was made from the first date and time.
    const QString flockId = form.flockId();
    form.setDate(row.value(QStringLiteral("date")).toString());
    form.setTime(row.value(QStringLiteral("time")).toString());
    form.setFlockId(flockId);
    m_locationTimestamp.clear();
    m_parts.session.setLastFlockId(form.flockId());
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("submitted obs ") + form.species() +
                                                   QStringLiteral(", ") + form.count());
    m_parts.validator.validateSpeciesCode();
    const QVariantMap item = listItem(record);
    m_parts.observations.insertIntoObservationListModel(item);
    emit displayObservationPoint(m_parts.surveyFields.tripId(), form.lon(), form.lat(),
                                 form.species(), form.count(),
                                 item.value(QStringLiteral("timestamp")).toString());
    clearObs();
    return QString();
}

ObservationRow ObservationLifecycle::observationRow(int record, const QDateTime& now) const
{
    const ObservationForm& form = m_parts.userFields;
    const SurveyForm& survey = m_parts.surveyFields;
    ObservationRow row;
    row.set(QStringLiteral("vessel"), survey.vessel());
    row.set(QStringLiteral("tx_width"), survey.txWidth());
    row.set(QStringLiteral("trip_id"), survey.tripId());
    row.set(QStringLiteral("transect"), survey.transect());
    row.set(QStringLiteral("record"), record == 0 ? QVariant() : QVariant(QString::number(record)));
    row.set(QStringLiteral("port_observer"), survey.portObserver());
    row.set(QStringLiteral("starboard_observer"), survey.starboardObserver());
    row.set(QStringLiteral("port_condition"), survey.portCondition());
    row.set(QStringLiteral("starboard_condition"), survey.starboardCondition());
    row.set(QStringLiteral("beaufort"), survey.beaufort());
    row.set(QStringLiteral("weather"), survey.weather());
    row.set(QStringLiteral("cloud_cover"), survey.cloudCover());
    row.set(QStringLiteral("fog_conc"), survey.fogConc());
    row.set(QStringLiteral("ice_type"), survey.iceType());
    row.set(QStringLiteral("ice_conc"), survey.iceConc());
    row.set(QStringLiteral("on_off_transect"),
            form.bin() == QLatin1String("OFF-TX") ? QStringLiteral("OFF") : survey.onOffTransect());
    row.set(QStringLiteral("obs_side_io"), form.obsSideIO());
    row.set(QStringLiteral("obs_side_ps"), form.obsSidePS());
    row.set(QStringLiteral("species"), form.species());
    row.set(QStringLiteral("count"), form.count());
    row.set(QStringLiteral("behavior"), form.primaryBehavior());
    row.set(QStringLiteral("behavior_secondary"), form.secondaryBehavior());
    row.set(QStringLiteral("age"), form.age());
    row.set(QStringLiteral("sex"), form.sex());
    row.set(QStringLiteral("plumage"), form.plumage());
    row.set(QStringLiteral("distance"), form.distance());
    row.set(QStringLiteral("angle"), form.angle());
    row.set(QStringLiteral("bin"), form.bin());
    row.set(QStringLiteral("user_select_1"), form.userSelectOne());
    row.set(QStringLiteral("user_select_2"), form.userSelectTwo());
    row.set(QStringLiteral("user_text"), form.userText());
    row.set(QStringLiteral("user_numeric"), form.userNumeric());
    row.set(QStringLiteral("latitude_wgs84"), numberOrNull(m_obsLatitude));
    row.set(QStringLiteral("longitude_wgs84"), numberOrNull(m_obsLongitude));
    row.set(QStringLiteral("date"),
            form.date().isEmpty() ? TextFormats::localDateFromTimestamp(now) : form.date());
    row.set(QStringLiteral("time"),
            form.time().isEmpty() ? TextFormats::localTimeFromTimestamp(now) : form.time());
    row.set(QStringLiteral("comments"), form.comments());
    row.set(QStringLiteral("flock_id"), form.flockId());
    row.set(QStringLiteral("gps_time"), m_locationTimestamp.isEmpty()
                                            ? TextFormats::localTimestampFromTimestamp(now)
                                            : m_locationTimestamp);
    row.set(QStringLiteral("type"), QStringLiteral("USER"));
    return row;
}

QVariantMap ObservationLifecycle::listItem(int record) const
{
    const ObservationForm& form = m_parts.userFields;
    const SurveyForm& survey = m_parts.surveyFields;
    QVariantMap item;
    for (const QString& key :
         {"vessel", "txWidth", "tripId", "transect", "portObserver", "starboardObserver",
          "portCondition", "starboardCondition", "beaufort", "weather", "cloudCover", "fogConc",
          "iceType", "iceConc", "onOffTransect"}) {
        item.insert(key, survey.property(key.toLatin1()).toString());
    }
    for (const QString& key :
         {"obsSideIO", "obsSidePS", "species", "count", "primaryBehavior", "secondaryBehavior",
          "age", "sex", "plumage", "distance", "angle", "bin", "userSelectOne", "userSelectTwo",
          "userText", "userNumeric", "comments", "flockId"}) {
        item.insert(key, form.property(key.toLatin1()).toString());
    }
    item.insert(QStringLiteral("record"), QString::number(record));
    item.insert(QStringLiteral("latitude"), form.lat());
    item.insert(QStringLiteral("longitude"), form.lon());
    item.insert(QStringLiteral("timestamp"), form.date() + QLatin1Char(' ') + form.time());
    item.insert(QStringLiteral("timeValue"), form.time());
    return item;
}

void ObservationLifecycle::copyLastObs()
{
    const QString today = TextFormats::getTodayISO8601(m_now()).join(QLatin1Char('-'));
    QString error;
    const QVariantMap row = m_parts.database.lastObservationOn(today, &error);
    if (!error.isEmpty()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in copyLastObs (transaction): ") + error);
    }
    if (row.isEmpty()) {
        m_parts.log.logger(QStringLiteral("WARNING"),
                           QStringLiteral("No previous observation to copy for today"));
        return;
    }
    fillFromRow(row);
    m_parts.userFields.setSpeciesColor(QStringLiteral("lightgreen"));
    m_parts.log.logger(QStringLiteral("INFO"),
                       QStringLiteral("Copied and submitting last observation data: ") +
                           TextFormats::fieldToString(row.value(QStringLiteral("species"))));
    // Submitted once the changed fields have settled.
    QTimer::singleShot(10, this, &ObservationLifecycle::submitObs);
}

void ObservationLifecycle::fillFromRow(const QVariantMap& row)
{
    ObservationForm& form = m_parts.userFields;
    auto text = [&row](const char* column) {
        return TextFormats::fieldToString(row.value(QString::fromLatin1(column)));
    };
    auto select = [&](const char* field, const char* column) {
        const QString value = text(column);
        if (m_parts.configuration.offers(QString::fromLatin1(field), value)) {
            form.setProperty(field, value);
        }
    };
    form.setSpecies(text("species"));
    form.setCount(text("count"));
    select("primaryBehavior", "behavior");
    select("secondaryBehavior", "behavior_secondary");
    select("age", "age");
    select("sex", "sex");
    select("plumage", "plumage");
    form.setDistance(text("distance"));
    form.setAngle(text("angle"));
    select("bin", "bin");
    select("userSelectOne", "user_select_1");
    select("userSelectTwo", "user_select_2");
    form.setUserText(text("user_text"));
    form.setUserNumeric(text("user_numeric"));
    form.setComments(text("comments"));
    form.setFlockId(text("flock_id"));
    const QDateTime moment = freeMoment(m_now());
    form.setDate(TextFormats::localDateFromTimestamp(moment));
    form.setTime(TextFormats::localTimeFromTimestamp(moment));
    form.setLat(text("latitude_wgs84"));
    form.setLon(text("longitude_wgs84"));
    m_obsLatitude = row.value(QStringLiteral("latitude_wgs84")).toDouble();
    m_obsLongitude = row.value(QStringLiteral("longitude_wgs84")).toDouble();
    m_locationTimestamp = TextFormats::localTimestampFromTimestamp(m_now());
    const QString sideIO = text("obs_side_io");
    if (sideIO == QLatin1String("Inshore") || sideIO == QLatin1String("Offshore")) {
        form.setObsSideIO(sideIO);
    }
    const QString sidePS = text("obs_side_ps");
    if (sidePS == QLatin1String("Port") || sidePS == QLatin1String("Starboard")) {
        form.setObsSidePS(sidePS);
    }
}

void ObservationLifecycle::clearObs()
{
    m_parts.userFields.clear();
    m_parts.session.setMappingTriggered(false);
    if (m_parts.session.isEditing()) {
        m_parts.session.setEditing(false);
    }
}

void ObservationLifecycle::getAllObservations()
{
    const QString yesterday = TextFormats::localDateFromTimestamp(m_now().addDays(-1));
    QString error;
    const QList<QVariantMap> rows = m_parts.database.observationsAfter(yesterday, &error);
    if (!error.isEmpty()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in getAllObservations: ") + error);
        return;
    }
    for (const QVariantMap& row : rows) {
        QVariantMap keyed = ObservationSchema::itemFromRow(row);
        keyed.insert(QStringLiteral("timestamp"),
                     keyed.value(QStringLiteral("date")).toString() + QLatin1Char(' ') +
                         keyed.value(QStringLiteral("time")).toString());
        keyed.insert(QStringLiteral("timeValue"), keyed.value(QStringLiteral("time")));
        m_parts.observations.insertIntoObservationListModel(keyed);
        emit displayObservationPoint(
            keyed.value("tripId").toString(), keyed.value("longitude").toString(),
            keyed.value("latitude").toString(), keyed.value("species").toString(),
            keyed.value("count").toString(), keyed.value("timestamp").toString());
    }
}
