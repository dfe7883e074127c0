/*
 * Maps the column table onto the two entry forms. Each column's source picks the survey or the
 * observation form, and its form key names a Qt property of that form, read through the
 * meta-object. Rows and list items are built by walking the table in order and using the same
 * positions in the shared name and key lists, so those lists must keep the order of
 * ObservationSchema::columns(). Property indexes are cached per thread, by meta-object and key
 * pointer.
 */
#include "FormColumns.h"

#include "ObservationForm.h"
#include "ObservationModel.h"
#include "store/ObservationRow.h"
#include "SurveyForm.h"

#include <QHash>
#include <QMetaProperty>

using Source = ObservationSchema::Source;

FormColumns::FormColumns(const SurveyForm& survey, const ObservationForm& observation)
    : m_survey(survey), m_observation(observation)
{
}

const QObject* FormColumns::formOf(Source source) const
{
    // Stamp columns are read from the observation form as well; computed columns have no form, so
    // textOf gives an empty text for them.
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

namespace {

// The index of a form's property, looked up by name once per form class and column:
// an observation reads some forty of them twice. The names are the column table's own
// constant texts, so their addresses stand for them.
int propertyIndex(const QMetaObject* form, const char* formKey)
{
    // thread_local: each thread keeps its own cache, so no lock is needed around it.
    static thread_local QHash<QPair<const QMetaObject*, const char*>, int> indexes;
    const QPair<const QMetaObject*, const char*> key(form, formKey);
    const auto found = indexes.constFind(key);
    if (found != indexes.constEnd()) {
        return found.value();
    }
    // A name the class does not declare is cached as -1 too, so the miss is not looked up again;
    // textOf then reads it by name through QObject::property, which also finds dynamic properties.
    return *indexes.insert(key, form->indexOfProperty(formKey));
}

// The column table's names and item keys as Qt strings, made once and shared by every
// row and item built from the forms, in the table's order.
struct ColumnTexts
{
    QStringList names;
    QStringList keys;
};

const ColumnTexts& columnTexts()
{
    // Built on first use only; the language makes that static initialisation run once even with
    // several threads.
    static const ColumnTexts texts = [] {
        ColumnTexts made;
        for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
            made.names << QString::fromLatin1(column.name);
            made.keys << QString::fromLatin1(column.key);
        }
        return made;
    }();
    return texts;
}

} // namespace

QString FormColumns::textOf(const ObservationSchema::Column& column) const
{
    const QObject* form = formOf(column.source);
    // An empty form key marks a column that no form fills.
    if (form == nullptr || !*column.formKey) {
        return QString();
    }
    const int index = propertyIndex(form->metaObject(), column.formKey);
    return index < 0 ? form->property(column.formKey).toString()
                     : form->metaObject()->property(index).read(form).toString();
}

void FormColumns::fillObservationRow(ObservationRow& row) const
{
    const QList<ObservationSchema::Column>& columns = ObservationSchema::columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ObservationSchema::Column& column = columns.at(i);
        // Stamp columns are left out even though textOf could read them: the writer sets those
        // itself.
        if (column.source == Source::Survey || column.source == Source::Observation) {
            row.set(columnTexts().names.at(i), textOf(column));
        }
    }
}

void FormColumns::fillTrackPointRow(ObservationRow& row) const
{
    const QList<ObservationSchema::Column>& columns = ObservationSchema::columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Only the table's onTrackPoint flag decides here, whatever the column's source.
        if (columns.at(i).onTrackPoint) {
            row.set(columnTexts().names.at(i), textOf(columns.at(i)));
        }
    }
}

QVariantMap FormColumns::observationItem(int record) const
{
    QVariantMap observation = item();
    // The record number goes in as text, like every form value.
    observation.insert(QStringLiteral("record"), QString::number(record));
    observation.insert(QStringLiteral("type"), QStringLiteral("USER"));
    return ObservationModel::withTimeKeys(std::move(observation));
}

QVariantMap FormColumns::item() const
{
    QVariantMap item;
    const QList<ObservationSchema::Column>& columns = ObservationSchema::columns();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ObservationSchema::Column& column = columns.at(i);
        // A column needs both an item key and a form key: one with only a row name, or with no
        // form field, is skipped.
        if (*column.key && *column.formKey) {
            item.insert(columnTexts().keys.at(i), textOf(column));
        }
    }
    return item;
}
