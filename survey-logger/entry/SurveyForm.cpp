/*
 * Holds the fifteen survey-condition fields as Qt properties so they can be read and written by
 * name. Each setter stores its value and emits the field's change signal only on a real change;
 * the observer setters first pass the text through observerText. fieldNames and listFields give
 * the property names that callers iterate over, and keepSelections uses the second list to put
 * each drop-down back on an entry of its rebuilt list.
 */
#include "SurveyForm.h"

#include "ChoiceListModel.h"
#include "EntryConfiguration.h"
#include "EntrySession.h"

SurveyForm::SurveyForm(bool isEditing, EntrySession& session, QObject* parent)
    : QObject(parent), m_session(session), m_editing(isEditing)
{
}

// The names must match the Q_PROPERTY names exactly, because callers pass them to property() and
// setProperty(); an unknown name reads as an invalid QVariant.
QStringList SurveyForm::fieldNames()
{
    return {QStringLiteral("transect"),
            QStringLiteral("txWidth"),
            QStringLiteral("onOffTransect"),
            QStringLiteral("portObserver"),
            QStringLiteral("starboardObserver"),
            QStringLiteral("portCondition"),
            QStringLiteral("starboardCondition"),
            QStringLiteral("beaufort"),
            QStringLiteral("weather"),
            QStringLiteral("cloudCover"),
            QStringLiteral("fogConc"),
            QStringLiteral("iceType"),
            QStringLiteral("iceConc"),
            QStringLiteral("tripId"),
            QStringLiteral("vessel")};
}

// A subset of fieldNames; keepSelections never resets a field missing from this list.
QStringList SurveyForm::listFields()
{
    return {QStringLiteral("onOffTransect"),
            QStringLiteral("portCondition"),
            QStringLiteral("starboardCondition"),
            QStringLiteral("beaufort"),
            QStringLiteral("weather"),
            QStringLiteral("iceType")};
}

void SurveyForm::keepSelections(const EntryConfiguration& configuration)
{
    for (const QString& field : listFields()) {
        const ChoiceListModel* list = configuration.listFor(field);
        const QString current = property(field.toLatin1().constData()).toString();
        // A field whose list is missing is left alone. For example, a beaufort of "6" that the
        // rebuilt list lacks becomes the list's first entry.
        if (list && list->find(current) < 0) {
            // Going through setProperty reaches the setter, so the change signal fires and
            // listeners see the new value.
            setProperty(field.toLatin1().constData(), list->textAt(0));
        }
    }
}

void SurveyForm::setTransect(const QString& value)
{
    // The guard keeps the change signal for real changes, so listeners such as the settings keeper
    // run only then.
    if (value == m_transect) {
        return;
    }
    m_transect = value;
    emit transectChanged();
}

void SurveyForm::setTxWidth(const QString& value)
{
    if (value == m_txWidth) {
        return;
    }
    m_txWidth = value;
    emit txWidthChanged();
}

void SurveyForm::setOnOffTransect(const QString& value)
{
    if (value == m_onOffTransect) {
        return;
    }
    m_onOffTransect = value;
    emit onOffTransectChanged();
}

void SurveyForm::setPortObserver(const QString& value)
{
    const QString text = observerText(value);
    // The transformed text is what gets compared, so typing "ab" over a stored "AB" emits nothing.
    if (text == m_portObserver) {
        return;
    }
    m_portObserver = text;
    emit portObserverChanged();
}

void SurveyForm::setStarboardObserver(const QString& value)
{
    const QString text = observerText(value);
    if (text == m_starboardObserver) {
        return;
    }
    m_starboardObserver = text;
    emit starboardObserverChanged();
}

void SurveyForm::setPortCondition(const QString& value)
{
    if (value == m_portCondition) {
        return;
    }
    m_portCondition = value;
    emit portConditionChanged();
}

void SurveyForm::setStarboardCondition(const QString& value)
{
    if (value == m_starboardCondition) {
        return;
    }
    m_starboardCondition = value;
    emit starboardConditionChanged();
}

void SurveyForm::setBeaufort(const QString& value)
{
    if (value == m_beaufort) {
        return;
    }
    m_beaufort = value;
    emit beaufortChanged();
}

void SurveyForm::setWeather(const QString& value)
{
    if (value == m_weather) {
        return;
    }
    m_weather = value;
    emit weatherChanged();
}

void SurveyForm::setCloudCover(const QString& value)
{
    if (value == m_cloudCover) {
        return;
    }
    m_cloudCover = value;
    emit cloudCoverChanged();
}

void SurveyForm::setFogConc(const QString& value)
{
    if (value == m_fogConc) {
        return;
    }
    m_fogConc = value;
    emit fogConcChanged();
}

void SurveyForm::setIceType(const QString& value)
{
    if (value == m_iceType) {
        return;
    }
    m_iceType = value;
    emit iceTypeChanged();
}

void SurveyForm::setIceConc(const QString& value)
{
    if (value == m_iceConc) {
        return;
    }
    m_iceConc = value;
    emit iceConcChanged();
}

void SurveyForm::setTripId(const QString& value)
{
    if (value == m_tripId) {
        return;
    }
    m_tripId = value;
    emit tripIdChanged();
}

void SurveyForm::setVessel(const QString& value)
{
    if (value == m_vessel) {
        return;
    }
    m_vessel = value;
    emit vesselChanged();
}

QString SurveyForm::observerText(const QString& typed) const
{
    // Observers' initials are kept in capitals as they are typed on the main form.
    const bool acceptable = !typed.isEmpty() && !typed.contains(QLatin1Char(','));
    // On the main form "jd" becomes "JD". Text with a comma such as "jd,mk", empty text, and any
    // text on an edit form stay as typed.
    return !m_editing && acceptable ? typed.toUpper() : typed;
}
