#include "FormColumns.h"

#include "ObservationForm.h"
#include "ObservationModel.h"
#include "store/ObservationRow.h"
#include "SurveyForm.h"

using Source = ObservationSchema::Source;

FormColumns::FormColumns(const SurveyForm& survey, const ObservationForm& observation)
    : m_survey(survey), m_observation(observation)
{
}

const QObject* FormColumns::formOf(Source source) const
{
    switch (source) {
    case Source::Survey:
        return &m_survey;
    case Source::Observation:
    case Source::Stamp:
        return &m_observation;
    case Source::Computed:
        break;
    }
    return nullptr;
}

QString FormColumns::textOf(const ObservationSchema::Column& column) const
{
    const QObject* form = formOf(column.source);
    return form && *column.formKey ? form->property(column.formKey).toString() : QString();
}

void FormColumns::fillObservationRow(ObservationRow& row) const
{
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        if (column.source == Source::Survey || column.source == Source::Observation) {
            row.set(QString::fromLatin1(column.name), textOf(column));
        }
    }
}

void FormColumns::fillTrackPointRow(ObservationRow& row) const
{
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        if (column.onTrackPoint) {
            row.set(QString::fromLatin1(column.name), textOf(column));
        }
    }
}

QVariantMap FormColumns::observationItem(int record) const
{
    QVariantMap observation = item();
    observation.insert(QStringLiteral("record"), QString::number(record));
    observation.insert(QStringLiteral("type"), QStringLiteral("USER"));
    return ObservationModel::withTimeKeys(observation);
}

QVariantMap FormColumns::item() const
{
    QVariantMap item;
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        if (*column.key && *column.formKey) {
            item.insert(QString::fromLatin1(column.key), textOf(column));
        }
    }
    return item;
}
