#include "ObservationLifecycle.h"

#include "EntryConfiguration.h"
#include "EntrySession.h"
#include "FormColumns.h"
#include "ObservationForm.h"
#include "ObservationModel.h"
#include "position/PositionHub.h"
#include "SpeciesValidator.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationBounds.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "store/ObservationSchema.h"
#include "SurveyForm.h"
#include "TextFormats.h"

#include <algorithm>
#include <QTimer>

namespace {

// Why a keyed count is refused: it is over the largest count (ObservationBounds); empty
// when it is not. Other text is stored as keyed.
QString countOverBound(const QString& count)
{
    const QString digits = count.trimmed();
    bool whole = false;
    const qint64 value = digits.toLongLong(&whole);
    if (whole) {
        return ObservationBounds::tooLarge(u"count", value, QStringLiteral("count"));
    }
    const bool tooManyDigits =
        !digits.isEmpty() &&
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    return tooManyDigits ? QStringLiteral("count is %1, at most %2")
                               .arg(digits)
                               .arg(ObservationBounds::largestCount)
                         : QString();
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

bool ObservationLifecycle::hasUnstoredObservation() const
{
    const ObservationForm& form = m_parts.userFields;
    return started() || !form.species().isEmpty() || !form.comments().isEmpty();
}

QDateTime ObservationLifecycle::freeMoment(QDateTime moment) const
{
    // A failed look-up ends the search without a log entry: storing checks the second
    // again inside its own transaction and reports any failure of the database.
    while (m_parts.database
               .observationExistsAt(TextFormats::localDateFromTimestamp(moment),
                                    TextFormats::localTimeFromTimestamp(moment))
               .value()) {
        moment = moment.addSecs(1);
    }
    return moment;
}

void ObservationLifecycle::setLatLonTsShortcut()
{
    // A new observation has its own stamp, time and record number, whether or not an
    // edit dialog is open on a stored one.
    if (started()) {
        return;
    }
    takeStamp();
    m_record = takeRecordNumber();
    emit observationStarted();
}

void ObservationLifecycle::takeStamp()
{
    PositionHub& hub = m_parts.position;
    if (!hub.hasFix()) {
        // No fix yet this run: the observation has no position, rather than an invented one.
        m_parts.log.logger(
            QStringLiteral("WARNING"),
            QStringLiteral("no position yet: the observation is stored without one"));
    } else if (!hub.isReceivingLocations()) {
        m_parts.log.logger(QStringLiteral("WARNING"),
                           QStringLiteral("no fix for %1 s: the observation takes the last "
                                          "known position, %1 s old")
                               .arg(hub.secondsSinceLastFix()));
    }
    m_stamp = ObservationStamp::take(hub, freeMoment(m_now()));
    ObservationForm& form = m_parts.userFields;
    form.setLat(m_stamp.latitudeText());
    form.setLon(m_stamp.longitudeText());
    form.setDate(m_stamp.dateText());
    form.setTime(m_stamp.timeText());
}

int ObservationLifecycle::takeRecordNumber()
{
    AppSettings& settings = m_parts.settings;
    settings.setRecord(settings.record() + 1);
    return settings.record();
}

void ObservationLifecycle::setLatLonTsComboBox()
{
    setLatLonTsShortcut();
}

bool ObservationLifecycle::submitObs()
{
    emit hotkeyModeRequested();
    ObservationForm& form = m_parts.userFields;
    bool ok = true;
    if (form.species().isEmpty() && form.comments().isEmpty()) {
        // Nothing that can be stored; values keyed without a species stay in the form,
        // and the observer is told rather than left to think they were stored.
        if (form.holdsEntries()) {
            m_parts.log.logger(QStringLiteral("WARNING"), noSpeciesWarning());
            ok = false;
        }
    } else {
        const StoreResult stored = store();
        ok = stored.ok();
        if (!ok && m_refusedAsKeyed) {
            m_parts.log.logger(QStringLiteral("WARNING"),
                               QStringLiteral("the observation is NOT stored: ") + stored.error());
        } else if (!ok) {
            m_parts.log.logger(QStringLiteral("ERROR"),
                               QStringLiteral("error in submitObs: ") + stored.error());
        }
        setSaveFailed(!ok);
    }
    m_parts.session.setAcquisitionMode(true);
    return ok;
}

void ObservationLifecycle::setSaveFailed(bool failed)
{
    if (failed != m_saveFailed) {
        m_saveFailed = failed;
        emit saveFailedChanged();
    }
}

StoreResult ObservationLifecycle::store()
{
    ObservationForm& form = m_parts.userFields;
    if (form.lat().isEmpty()) {
        setLatLonTsShortcut();
    }
    // The number captured at the start; an observation started without one (a date typed
    // before anything else, a number given up at a clear or import) takes the next.
    if (m_record == 0) {
        m_record = takeRecordNumber();
    }
    const int record = m_record;
    const QString overBound = countOverBound(form.count());
    m_refusedAsKeyed = !overBound.isEmpty();
    if (m_refusedAsKeyed) {
        return StoreResult::failure(QStringLiteral("record %1: %2").arg(record).arg(overBound));
    }
    const QDateTime now = m_now();
    ObservationRow row = observationRow(record, now);
    const StoreResult stored = m_parts.database.insertNewObservation(row);
    if (!stored.ok()) {
        return stored; // the form keeps the observation for another try
    }
    // The stored date and time (moved on when its second was taken); the flock id
    // stays the one stored even when it was made from the first date and time.
    const QString flockId = form.flockId();
    form.setDate(row.value(QStringLiteral("date")).toString());
    form.setTime(row.value(QStringLiteral("time")).toString());
    form.setFlockId(flockId);
    m_parts.session.setLastFlockId(form.flockId());
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("submitted obs ") + form.species() +
                                                   QStringLiteral(", ") + form.count());
    m_parts.validator.validateSpeciesCode();
    const QVariantMap item = listItem(record);
    m_parts.observations.insertIntoObservationListModel(item);
    if (!form.lat().isEmpty()) { // an observation without a position is not drawn
        emit displayObservationPoint(m_parts.surveyFields.tripId(), form.lon(), form.lat(),
                                     form.species(), form.count(),
                                     item.value(QStringLiteral("timestamp")).toString());
    }
    clearObs();
    return {};
}

ObservationRow ObservationLifecycle::observationRow(int record, const QDateTime& now) const
{
    const ObservationForm& form = m_parts.userFields;
    ObservationRow row;
    FormColumns(m_parts.surveyFields, form).fillObservationRow(row);
    if (form.bin() == QLatin1String("OFF-TX")) {
        row.set(QStringLiteral("on_off_transect"), QStringLiteral("OFF"));
    }
    row.set(QStringLiteral("record"), record == 0 ? QVariant() : QVariant(QString::number(record)));
    // An observation started by a date or time typed by hand has no stamp of its own: it
    // is stamped, without a position, when it is stored.
    const ObservationStamp stamp = m_stamp.isTaken() ? m_stamp : ObservationStamp::unplaced(now);
    stamp.fillRow(row);
    row.set(QStringLiteral("date"), form.date().isEmpty() ? stamp.dateText() : form.date());
    row.set(QStringLiteral("time"), form.time().isEmpty() ? stamp.timeText() : form.time());
    row.set(QStringLiteral("type"), QStringLiteral("USER"));
    return row;
}

QVariantMap ObservationLifecycle::listItem(int record) const
{
    return FormColumns(m_parts.surveyFields, m_parts.userFields).observationItem(record);
}

void ObservationLifecycle::copyLastObs()
{
    const QString today = TextFormats::getTodayISO8601(m_now()).join(QLatin1Char('-'));
    const StoreValue<QVariantMap> last = m_parts.database.lastObservationOn(today);
    if (!last.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in copyLastObs (transaction): ") + last.error());
    }
    const QVariantMap& row = last.value();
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
    // The observation's own values; a drop-down takes a value only while its list
    // still offers it. The sides follow below, the stamps are the copy's own.
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        const QString field = QString::fromLatin1(column.formKey);
        if (column.source != ObservationSchema::Source::Observation ||
            field.startsWith(QLatin1String("obsSide"))) {
            continue;
        }
        const QString value = text(column.name);
        if (!m_parts.configuration.listFor(field) || m_parts.configuration.offers(field, value)) {
            form.setProperty(column.formKey, value);
        }
    }
    // A copy is a new sighting of the same kind: stamped now, at the current position.
    takeStamp();
    m_record = takeRecordNumber(); // a copy is a new row with a number of its own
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
    m_stamp = ObservationStamp();
    m_record = 0;
    m_parts.session.setMappingTriggered(false);
    setSaveFailed(false);
}

void ObservationLifecycle::getAllObservations()
{
    const QString yesterday = TextFormats::localDateFromTimestamp(m_now().addDays(-1));
    const StoreValue<QList<QVariantMap>> rows = m_parts.database.observationsAfter(yesterday);
    if (!rows.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in getAllObservations: ") + rows.error());
        return;
    }
    for (const QVariantMap& row : rows.value()) {
        const QVariantMap keyed =
            ObservationModel::withTimeKeys(ObservationSchema::itemFromRow(row));
        m_parts.observations.insertIntoObservationListModel(keyed);
        displayListItem(keyed);
    }
}

void ObservationLifecycle::redrawTodaysObservations()
{
    // Oldest first, as they were drawn when keyed.
    for (int row = m_parts.observations.count() - 1; row >= 0; --row) {
        displayListItem(m_parts.observations.get(row));
    }
}

void ObservationLifecycle::displayListItem(const QVariantMap& item)
{
    emit displayObservationPoint(
        item.value("tripId").toString(), item.value("longitude").toString(),
        item.value("latitude").toString(), item.value("species").toString(),
        item.value("count").toString(), item.value("timestamp").toString());
}
