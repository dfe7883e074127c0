/*
 * Writes corrections of stored observations back to the database and keeps today's list and the
 * map in step. The single path fills the edit forms from a list item, then updateObs reads those
 * forms into a row and updates the stored observation of their date and time. The batch path fills
 * the batch forms from the values the selected grid rows share. Then updateMultipleObs merges each
 * selected row with the non-empty batch values and updates it by its own date, time, record and
 * type. Both fill methods switch the session's editing flag on, and endEditing switches it off.
 */
#include "ObservationUpdater.h"

#include "EntrySession.h"
#include "FormColumns.h"
#include "GridDataModel.h"
#include "ObservationForm.h"
#include "ObservationLifecycle.h"
#include "ObservationModel.h"
#include "SpeciesValidator.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "store/ObservationSchema.h"
#include "SurveyForm.h"
#include "TextFormats.h"

namespace {

using Source = ObservationSchema::Source;

// For example, bin "OFF-TX" with "ON" gives "OFF"; any other bin keeps the survey's on/off value
// as it is.
QString offOrOn(const QString& bin, const QString& onOffTransect)
{
    return bin == QLatin1String("OFF-TX") ? QStringLiteral("OFF") : onOffTransect;
}

} // namespace

ObservationUpdater::ObservationUpdater(const Parts& parts, QObject* parent)
    : QObject(parent), m_parts(parts), m_now([] { return QDateTime::currentDateTime(); })
{
}

void ObservationUpdater::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

void ObservationUpdater::setBatchType(const QString& type)
{
    // Emits only on a real change, so setting the same type again notifies no one.
    if (type != m_batchType) {
        m_batchType = type;
        emit batchTypeChanged();
    }
}

QString ObservationUpdater::today() const
{
    // Today is the clock's date parts joined with hyphens; item dates are compared with it as
    // text, so only an exact textual match counts as today.
    return TextFormats::getTodayISO8601(m_now()).join(QLatin1Char('-'));
}

void ObservationUpdater::redrawToday(const QVariantMap& item)
{
    // The same timestamp first removes the map point and then draws it again, and the list
    // replaces the item of that timestamp, so an edit moves the observation rather than adding a
    // second one.
    const QString timestamp = item.value(QStringLiteral("timestamp")).toString();
    m_parts.observations.insertIntoObservationListModel(item);
    // The signals belong to the lifecycle object, so whatever is connected there for new
    // observations also sees these edits.
    emit m_parts.lifecycle.deleteObservationPoint(timestamp);
    emit m_parts.lifecycle.displayObservationPoint(
        item.value(QStringLiteral("tripId")).toString(),
        item.value(QStringLiteral("longitude")).toString(),
        item.value(QStringLiteral("latitude")).toString(),
        item.value(QStringLiteral("species")).toString(),
        item.value(QStringLiteral("count")).toString(), timestamp);
}

void ObservationUpdater::setForms(SurveyForm& survey, ObservationForm& observation,
                                  const QVariantMap& values)
{
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        // Columns from any other source are skipped; each remaining value is set as text on the
        // form property named by formKey, and a key missing from values gives an empty string.
        QObject* form = column.source == Source::Survey        ? static_cast<QObject*>(&survey)
                        : column.source == Source::Observation ? &observation
                                                               : nullptr;
        if (form) {
            // A drop-down whose list lacks the value shows no entry.
            form->setProperty(column.formKey,
                              values.value(QString::fromLatin1(column.key)).toString());
        }
    }
}

void ObservationUpdater::fillEditForms(const QVariantMap& item)
{
    m_parts.session.setEditing(true);
    // A missing or non-numeric record gives 0.
    m_parts.session.setEditingRecord(item.value(QStringLiteral("record")).toInt());
    ObservationForm& form = m_parts.editUserFields;
    setForms(m_parts.editSurveyFields, form, item);
    form.setLat(item.value(QStringLiteral("latitude")).toString());
    form.setLon(item.value(QStringLiteral("longitude")).toString());
    // The timestamp is "date time"; splitting on the space gives the date field the first part and
    // the time field the second, and a missing part becomes an empty string.
    const QStringList moment =
        item.value(QStringLiteral("timestamp")).toString().split(QLatin1Char(' '));
    form.setDate(moment.value(0));
    form.setTime(moment.value(1));
    // Validation runs after filling so that it checks the species just written into the forms.
    m_parts.validator.validateSpeciesCode();
}

bool ObservationUpdater::fillBatchForms()
{
    // With no selection, nothing changes, not even edit mode.
    if (m_parts.grid.selectedItems().isEmpty()) {
        return false;
    }
    m_parts.session.setEditing(true);
    const QVariantMap common = m_parts.grid.commonValues();
    ObservationForm& form = m_parts.batchUserFields;
    setForms(m_parts.batchSurveyFields, form, common);
    form.setDate(common.value(QStringLiteral("date")).toString());
    form.setTime(common.value(QStringLiteral("time")).toString());
    setBatchType(common.value(QStringLiteral("type")).toString());
    m_parts.validator.validateSpeciesCode();
    return true;
}

void ObservationUpdater::endEditing()
{
    m_parts.session.setEditing(false);
}

void ObservationUpdater::updateObs(int record)
{
    const ObservationForm& form = m_parts.editUserFields;
    // An edit without species and comment is dropped silently: nothing is stored or logged, and
    // edit mode stays on.
    if (form.species().isEmpty() && form.comments().isEmpty()) {
        return;
    }
    const FormColumns forms(m_parts.editSurveyFields, form);
    ObservationRow row;
    forms.fillObservationRow(row);
    // Set after the form columns, so the on/off value stored is the one derived from the bin.
    row.set(QStringLiteral("on_off_transect"),
            offOrOn(form.bin(), m_parts.editSurveyFields.onOffTransect()));
    // Record 0 means none and is stored as NULL; any other number is stored as its decimal text.
    row.set(QStringLiteral("record"), record == 0 ? QVariant() : QVariant(QString::number(record)));
    const StoreValue<int> updated =
        m_parts.database.updateObservation(form.date(), form.time(), row);
    // After a failure only the error is logged; the list, map, problem filter and hotkey mode are
    // left untouched.
    if (!updated.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in updateObs: ") + updated.error());
        return;
    }
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("updated obs ") + form.date() +
                                                   QLatin1Char(' ') + form.time() +
                                                   QStringLiteral(" USER"));
    const QString day = today();
    m_parts.log.logger(
        QStringLiteral("DEBUG"),
        QStringLiteral("if (") + (form.date().isEmpty() ? QStringLiteral("null") : form.date()) +
            QStringLiteral(" ==? ") + day + QStringLiteral(") right sidebar, map obs"));
    // Only observations dated today are in the list and on the map, so only those are redrawn.
    if (form.date() == day) {
        redrawToday(forms.observationItem(record));
    }
    m_parts.grid.recheckProblems();
    emit m_parts.lifecycle.hotkeyModeRequested();
}

void ObservationUpdater::updateMultipleObs()
{
    for (const QVariantMap& item : m_parts.grid.selectedItems()) {
        if (!updateSelected(item)) {
            break; // the rows after a failure are not touched
        }
    }
    // A fixed row leaves the grid's "Problems" filter.
    m_parts.grid.recheckProblems();
}

bool ObservationUpdater::updateSelected(const QVariantMap& item)
{
    // Date, time and type of the row as it is stored, used only to name it in log lines.
    const QString key = item.value(QStringLiteral("date")).toString() + QLatin1Char(' ') +
                        item.value(QStringLiteral("time")).toString() + QLatin1Char(' ') +
                        item.value(QStringLiteral("type")).toString();
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("selected: ") + key);

    // Each value: the batch form's when it holds one, otherwise the row's own. An
    // empty value is stored as NULL, as everywhere else.
    const FormColumns batch(m_parts.batchSurveyFields, m_parts.batchUserFields);
    ObservationRow row;
    QVariantMap shown = item;
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        if (column.source != Source::Survey && column.source != Source::Observation) {
            continue;
        }
        const QString batchValue = batch.textOf(column);
        // An empty batch value keeps the row's own value for that column, while a non-empty one
        // replaces it on every selected row.
        const QString value = batchValue.isEmpty()
                                  ? item.value(QString::fromLatin1(column.key)).toString()
                                  : batchValue;
        row.set(QString::fromLatin1(column.name), value);
        shown.insert(QString::fromLatin1(column.key), value);
    }
    // Derived from the merged values, so a batch bin of "OFF-TX" sets every selected row off
    // transect.
    row.set(QStringLiteral("on_off_transect"),
            offOrOn(shown.value(QStringLiteral("bin")).toString(),
                    shown.value(QStringLiteral("onOffTransect")).toString()));
    const QString type = item.value(QStringLiteral("type")).toString();
    row.set(QStringLiteral("type"),
            m_batchType == QLatin1String("DEL") ? QStringLiteral("DEL") : type);

    // The stored row is found by the item's original date, time, record and type, not by the
    // merged values.
    const StoreValue<int> updated =
        m_parts.database.updateRow(item.value(QStringLiteral("date")).toString(),
                                   item.value(QStringLiteral("time")).toString(),
                                   item.value(QStringLiteral("record")), type, row);
    if (!updated.ok()) {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in updateMultipleObs: ") + updated.error());
        return false;
    }
    // Zero matching rows is no failure: it is logged as a warning, nothing is redrawn, and the
    // loop goes on with the next row.
    if (updated.value() == 0) {
        m_parts.log.logger(QStringLiteral("WARNING"),
                           QStringLiteral("updateMultipleObs: no stored row matches ") + key);
        return true;
    }
    m_parts.log.logger(QStringLiteral("INFO"), QStringLiteral("updated obs ") + key);
    // Only today's "USER" rows appear in today's list and on the map.
    if (item.value(QStringLiteral("date")).toString() == today() && type == QLatin1String("USER")) {
        // The merged map covers only the form columns, so the record is added back as text;
        // withTimeKeys then builds timestamp and timeValue from date and time.
        shown.insert(QStringLiteral("record"), item.value(QStringLiteral("record")).toString());
        redrawToday(ObservationModel::withTimeKeys(shown));
    }
    emit m_parts.lifecycle.hotkeyModeRequested();
    return true;
}
