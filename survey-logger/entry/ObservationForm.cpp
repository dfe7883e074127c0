/*
 * Holds the values of one observation as Qt properties, each setter storing the value and emitting
 * its change signal only when the value differs. The flock id is the one derived value. Checking
 * the flock box sets it from the session's last flock id, or from date and time when there is
 * none, and later date or time edits refresh it only in that second case. keepSelections and the
 * name table below reach fields by property name through the Qt meta-object system, so those names
 * must match the declared properties.
 */
#include "ObservationForm.h"

#include "ChoiceListModel.h"
#include "EntryConfiguration.h"
#include "EntrySession.h"

ObservationForm::ObservationForm(bool isEditing, EntrySession& session, QObject* parent)
    : QObject(parent), m_session(session), m_editing(isEditing)
{
}

QStringList ObservationForm::listFields()
{
    return {QStringLiteral("bin"),
            QStringLiteral("primaryBehavior"),
            QStringLiteral("secondaryBehavior"),
            QStringLiteral("age"),
            QStringLiteral("sex"),
            QStringLiteral("plumage"),
            QStringLiteral("userSelectOne"),
            QStringLiteral("userSelectTwo")};
}

void ObservationForm::keepSelections(const EntryConfiguration& configuration)
{
    for (const QString& field : listFields()) {
        const ChoiceListModel* list = configuration.listFor(field);
        // A name not declared as a property reads as an invalid variant and so as empty text.
        const QString current = property(field.toLatin1().constData()).toString();
        // A field whose list is null is left as it is; otherwise a value the list cannot find is
        // replaced by the list's first entry, for example a plumage no longer offered.
        if (list && list->find(current) < 0) {
            setProperty(field.toLatin1().constData(), list->textAt(0));
        }
    }
}

void ObservationForm::setObsSideIO(const QString& value)
{
    // Every setter returns early on an unchanged value, so writing a property back from a bound
    // control does not emit again.
    if (value == m_obsSideIO) {
        return;
    }
    m_obsSideIO = value;
    emit obsSideIOChanged();
}

void ObservationForm::setObsSidePS(const QString& value)
{
    if (value == m_obsSidePS) {
        return;
    }
    m_obsSidePS = value;
    emit obsSidePSChanged();
}

void ObservationForm::setSpecies(const QString& value)
{
    // The species is kept upper-case and compared after upper-casing. Setting "nofu" over a stored
    // "NOFU" emits nothing, while "nofu" over empty stores "NOFU".
    if (value.toUpper() == m_species) {
        return;
    }
    m_species = value.toUpper();
    emit speciesChanged();
}

void ObservationForm::setCount(const QString& value)
{
    if (value == m_count) {
        return;
    }
    m_count = value;
    emit countChanged();
}

void ObservationForm::setBin(const QString& value)
{
    if (value == m_bin) {
        return;
    }
    m_bin = value;
    emit binChanged();
}

void ObservationForm::setDistance(const QString& value)
{
    if (value == m_distance) {
        return;
    }
    m_distance = value;
    emit distanceChanged();
}

void ObservationForm::setAngle(const QString& value)
{
    if (value == m_angle) {
        return;
    }
    m_angle = value;
    emit angleChanged();
}

void ObservationForm::setPrimaryBehavior(const QString& value)
{
    if (value == m_primaryBehavior) {
        return;
    }
    m_primaryBehavior = value;
    emit primaryBehaviorChanged();
}

void ObservationForm::setSecondaryBehavior(const QString& value)
{
    if (value == m_secondaryBehavior) {
        return;
    }
    m_secondaryBehavior = value;
    emit secondaryBehaviorChanged();
}

void ObservationForm::setAge(const QString& value)
{
    if (value == m_age) {
        return;
    }
    m_age = value;
    emit ageChanged();
}

void ObservationForm::setSex(const QString& value)
{
    if (value == m_sex) {
        return;
    }
    m_sex = value;
    emit sexChanged();
}

void ObservationForm::setPlumage(const QString& value)
{
    if (value == m_plumage) {
        return;
    }
    m_plumage = value;
    emit plumageChanged();
}

void ObservationForm::setDate(const QString& value)
{
    if (value == m_date) {
        return;
    }
    m_date = value;
    emit dateChanged();
    // Refreshed after the signal, so the flock id follows a date typed while the flock box is
    // checked.
    refreshFlockId();
}

void ObservationForm::setTime(const QString& value)
{
    if (value == m_time) {
        return;
    }
    m_time = value;
    emit timeChanged();
    refreshFlockId();
}

void ObservationForm::setLat(const QString& value)
{
    if (value == m_lat) {
        return;
    }
    m_lat = value;
    emit latChanged();
}

void ObservationForm::setLon(const QString& value)
{
    if (value == m_lon) {
        return;
    }
    m_lon = value;
    emit lonChanged();
}

void ObservationForm::setUserSelectOne(const QString& value)
{
    if (value == m_userSelectOne) {
        return;
    }
    m_userSelectOne = value;
    emit userSelectOneChanged();
}

void ObservationForm::setUserSelectTwo(const QString& value)
{
    if (value == m_userSelectTwo) {
        return;
    }
    m_userSelectTwo = value;
    emit userSelectTwoChanged();
}

void ObservationForm::setUserText(const QString& value)
{
    if (value == m_userText) {
        return;
    }
    m_userText = value;
    emit userTextChanged();
}

void ObservationForm::setUserNumeric(const QString& value)
{
    if (value == m_userNumeric) {
        return;
    }
    m_userNumeric = value;
    emit userNumericChanged();
}

void ObservationForm::setFlockChecked(bool value)
{
    if (value == m_flockChecked) {
        return;
    }
    m_flockChecked = value;
    emit flockCheckedChanged();
    // Checking fills the flock id from startFlockId and unchecking empties it; setFlockId emits
    // only if that changes the id.
    setFlockId(m_flockChecked ? startFlockId() : QString());
}

void ObservationForm::setFlockId(const QString& value)
{
    if (value == m_flockId) {
        return;
    }
    m_flockId = value;
    emit flockIdChanged();
}

void ObservationForm::setComments(const QString& value)
{
    if (value == m_comments) {
        return;
    }
    m_comments = value;
    emit commentsChanged();
}

void ObservationForm::setSpeciesColor(const QString& value)
{
    if (value == m_speciesColor) {
        return;
    }
    m_speciesColor = value;
    emit speciesColorChanged();
}

QString ObservationForm::startFlockId() const
{
    // Group with the previous flock when there is one, else start a flock of our own.
    return m_session.lastFlockId().isEmpty() ? m_date + QLatin1Char('_') + m_time
                                             : m_session.lastFlockId();
}

void ObservationForm::refreshFlockId()
{
    // Only an id built from date and time is rebuilt. One taken from the session's last flock
    // stays, since a new date or time would not change it.
    if (m_flockChecked && m_session.lastFlockId().isEmpty()) {
        setFlockId(startFlockId());
    }
}

namespace {

// The form's own values, which a new observation starts without.
const char* const observationFields[] = {"obsSideIO",
                                         "obsSidePS",
                                         "species",
                                         "count",
                                         "bin",
                                         "distance",
                                         "angle",
                                         "primaryBehavior",
                                         "secondaryBehavior",
                                         "age",
                                         "sex",
                                         "plumage",
                                         "date",
                                         "time",
                                         "lat",
                                         "lon",
                                         "userSelectOne",
                                         "userSelectTwo",
                                         "userText",
                                         "userNumeric",
                                         "flockId",
                                         "comments"};

} // namespace

bool ObservationForm::holdsEntries() const
{
    // speciesColor is not in the table, so a form holding only its colour counts as empty, while a
    // checked flock box alone counts as an entry.
    for (const char* field : observationFields) {
        if (!property(field).toString().isEmpty()) {
            return true;
        }
    }
    return m_flockChecked;
}

void ObservationForm::clear()
{
    // setProperty goes through each setter, so every changed field emits. The flockId entry comes
    // after date and time, so any id rebuilt while they are emptied is emptied too;
    // setFlockChecked(false) then empties it once more.
    for (const char* field : observationFields) {
        setProperty(field, QString());
    }
    setFlockChecked(false);
    // The colour is reset to the default the member starts with rather than emptied, so a colour
    // set for one observation does not carry over to the next.
    setSpeciesColor(QStringLiteral("pink"));
}
