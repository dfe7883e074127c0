/*
 * Copies the survey form's fields to and from the app settings, each field under the setting that
 * settingName derives from it. restore first writes the stored values into the form. It then
 * connects every field's change signal to keep, which from then on writes the form's fields back
 * to the settings.
 */
#include "SurveyFieldsKeeper.h"

#include "ChoiceListModel.h"
#include "EntryConfiguration.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "SurveyForm.h"

#include <QDebug>
#include <QMetaMethod>
#include <QMetaProperty>

SurveyFieldsKeeper::SurveyFieldsKeeper(SurveyForm& form, AppSettings& settings,
                                       const EntryConfiguration& configuration, DiagnosticLog& log,
                                       QObject* parent)
    : QObject(parent), m_form(form), m_settings(settings), m_configuration(configuration),
      m_log(log)
{
}

QString SurveyFieldsKeeper::settingName(const QString& field)
{
    // "transect" gives "surveyTransect", "txWidth" gives "surveyTxWidth".
    return QStringLiteral("survey") + field.left(1).toUpper() + field.mid(1);
}

void SurveyFieldsKeeper::restore()
{
    if (m_restored) {
        return;
    }
    // Set before the loop, so a second call neither restores again nor connects the signals a
    // second time.
    m_restored = true;
    bool anyRestored = false;
    for (const QString& field : SurveyForm::fieldNames()) {
        // restoreField is written first so that it runs for every field, even after one has
        // already been restored.
        anyRestored = restoreField(field) || anyRestored;
    }
    // Connected only after restoring: otherwise restoring the first field would fire keep and
    // overwrite the other fields' settings with their still empty values.
    followChanges();
    if (anyRestored) {
        m_log.logger(QStringLiteral("INFO"), restoredMessage());
    }
}

bool SurveyFieldsKeeper::restoreField(const QString& field)
{
    const QString stored =
        m_settings.property(settingName(field).toLatin1().constData()).toString();
    if (stored.isEmpty()) {
        return false;
    }
    // A field without a list is put back whatever its stored text.
    const ChoiceListModel* list = m_configuration.listFor(field);
    if (list && list->find(stored) < 0) {
        // The lists changed since: the field stays as a first start leaves it (empty).
        qDebug().noquote() << QStringLiteral("survey field %1 not restored: \"%2\" is no longer "
                                             "in its list")
                                  .arg(field, stored);
        return false;
    }
    m_form.setProperty(field.toLatin1().constData(), stored);
    return true;
}

void SurveyFieldsKeeper::followChanges()
{
    const QMetaObject* form = m_form.metaObject();
    const QMetaMethod keepSlot = metaObject()->method(metaObject()->indexOfSlot("keep()"));
    for (const QString& field : SurveyForm::fieldNames()) {
        const QMetaProperty property =
            form->property(form->indexOfProperty(field.toLatin1().constData()));
        connect(&m_form, property.notifySignal(), this, keepSlot);
    }
}

void SurveyFieldsKeeper::keep()
{
    // Unchanged values are not written again: only the field that changed reaches the store.
    for (const QString& field : SurveyForm::fieldNames()) {
        // setProperty is called for all fields on each change signal, by setting name.
        m_settings.setProperty(settingName(field).toLatin1().constData(),
                               m_form.property(field.toLatin1().constData()));
    }
}
