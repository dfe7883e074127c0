#pragma once

#include "ChoiceListModel.h"
#include "HotkeyTable.h"
#include "store/FileIO.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QObject>
#include <QSet>
#include <QVariantMap>

class AppSettings;
class DiagnosticLog;

// The observers' vocabulary, loaded from the six configuration files: the hotkey
// table, the drop-down lists (shared by the same field of every form), the
// optional-field flags, the help texts, the species code map and the species
// validation list. Failures are logged; whatever loaded stays usable.
class EntryConfiguration : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QVariantMap optionalFieldsJson READ optionalFieldsJson NOTIFY optionalFieldsJsonChanged)
    Q_PROPERTY(QVariantMap helpFieldsJson READ helpFieldsJson NOTIFY helpFieldsJsonChanged)
    // The help file's general help alone, without the hotkeys merged into it.
    Q_PROPERTY(QString generalHelp READ generalHelp NOTIFY helpFieldsJsonChanged)
    // The hotkeys in the observers' words, one line each (the hot-keys help).
    Q_PROPERTY(QStringList hotkeyHelp READ hotkeyHelp NOTIFY shortcutsChanged)
    Q_PROPERTY(QStringList shortcutKeys READ shortcutKeys NOTIFY shortcutsChanged)
    Q_PROPERTY(bool hotkeysLoaded READ hotkeysLoaded NOTIFY shortcutsChanged)
    Q_PROPERTY(ChoiceListModel* primaryBehaviorList READ primaryBehaviorList CONSTANT)
    Q_PROPERTY(ChoiceListModel* secondaryBehaviorList READ secondaryBehaviorList CONSTANT)
    Q_PROPERTY(ChoiceListModel* binList READ binList CONSTANT)
    Q_PROPERTY(ChoiceListModel* userSelectOneList READ userSelectOneList CONSTANT)
    Q_PROPERTY(ChoiceListModel* userSelectTwoList READ userSelectTwoList CONSTANT)
    Q_PROPERTY(ChoiceListModel* iceTypeList READ iceTypeList CONSTANT)
    Q_PROPERTY(ChoiceListModel* weatherList READ weatherList CONSTANT)
    Q_PROPERTY(ChoiceListModel* sexList READ sexList CONSTANT)
    Q_PROPERTY(ChoiceListModel* ageList READ ageList CONSTANT)
    Q_PROPERTY(ChoiceListModel* plumageList READ plumageList CONSTANT)
    Q_PROPERTY(ChoiceListModel* onOffTransectList READ onOffTransectList CONSTANT)
    Q_PROPERTY(ChoiceListModel* conditionList READ conditionList CONSTANT)
    Q_PROPERTY(ChoiceListModel* beaufortList READ beaufortList CONSTANT)
    Q_PROPERTY(ChoiceListModel* recordTypeList READ recordTypeList CONSTANT)

public:
    EntryConfiguration(AppSettings& settings, DiagnosticLog& log, QObject* parent = nullptr);

    // Optional-field flags used when the file cannot be read or parsed.
    static QVariantMap builtInOptionalFields();

    QVariantMap optionalFieldsJson() const { return m_optionalFields; }
    QVariantMap helpFieldsJson() const { return m_helpFields; }
    QString generalHelp() const { return m_generalHelp; }
    QStringList hotkeyHelp() const;
    // The keys the window listens to: the table's, and its letter keys with Shift.
    QStringList shortcutKeys() const { return m_hotkeys.keys() + m_hotkeys.shiftedLetterKeys(); }
    bool hotkeysLoaded() const { return !m_hotkeys.isEmpty(); }
    const HotkeyTable& hotkeys() const { return m_hotkeys; }
    QVariantMap speciesCodeMap() const { return m_speciesCodeMap; }
    // Whether the validation list holds the code; false with *error set when the
    // list is not a list that can be searched.
    bool validationListContains(const QString& code, QString* error) const;

    ChoiceListModel* primaryBehaviorList() { return &m_primaryBehavior; }
    ChoiceListModel* secondaryBehaviorList() { return &m_secondaryBehavior; }
    ChoiceListModel* binList() { return &m_bin; }
    ChoiceListModel* userSelectOneList() { return &m_userSelectOne; }
    ChoiceListModel* userSelectTwoList() { return &m_userSelectTwo; }
    ChoiceListModel* iceTypeList() { return &m_iceType; }
    ChoiceListModel* weatherList() { return &m_weather; }
    ChoiceListModel* sexList() { return &m_sex; }
    ChoiceListModel* ageList() { return &m_age; }
    ChoiceListModel* plumageList() { return &m_plumage; }
    ChoiceListModel* onOffTransectList() { return &m_onOffTransect; }
    ChoiceListModel* conditionList() { return &m_condition; }
    ChoiceListModel* beaufortList() { return &m_beaufort; }
    ChoiceListModel* recordTypeList() { return &m_recordType; }
    // The list a form's drop-down field shows, by the field's name; null for others.
    const ChoiceListModel* listFor(const QString& field) const;
    // Whether the field's list holds an entry of exactly that text.
    bool offers(const QString& field, const QString& text) const;

    // Everything, in start-up order: species files, user lists, fixed lists,
    // hotkeys, optional fields, help texts; then one warning naming the hotkeys that
    // fill fields the optional fields hide.
    Q_INVOKABLE void loadAll();
    Q_INVOKABLE void loadSpeciesFiles();
    Q_INVOKABLE void populateUserDefinedModels();
    Q_INVOKABLE void populateOtherModels();
    Q_INVOKABLE void makeShortcuts();
    Q_INVOKABLE void parseJson();
    Q_INVOKABLE QVariantMap hotkeysToTooltip() const { return m_hotkeys.tooltips(); }
    Q_INVOKABLE void parseHelpJson();

signals:
    void optionalFieldsJsonChanged();
    void helpFieldsJsonChanged();
    void shortcutsChanged();
    // The hotkey file could not be loaded: the survey would have no hotkeys.
    void hotkeysMissing();
    // Drop-down lists were rebuilt: forms check that their values are still offered.
    void listsRebuilt();

private:
    void followPath(FileIO& reader, const QString& path);
    void warnOfHotkeysFillingHiddenFields();
    void fillUserList(const QJsonValue& lists, const char* member, ChoiceListModel& model,
                      const QString& failure);
    void error(const QString& message);

    AppSettings& m_settings;
    DiagnosticLog& m_log;
    FileIO m_shortcutsFile, m_userListsFile, m_optionalFieldsFile, m_helpFieldsFile,
        m_speciesCodeMapFile, m_speciesValidationListFile;
    HotkeyTable m_hotkeys;
    QVariantMap m_optionalFields;
    QVariantMap m_helpFields;
    QString m_generalHelp;
    QVariantMap m_speciesCodeMap;
    QJsonValue m_speciesValidationList{QJsonArray()};
    QSet<QString> m_validationCodes; // the text entries of the validation list
    ChoiceListModel m_primaryBehavior, m_secondaryBehavior, m_bin, m_userSelectOne, m_userSelectTwo,
        m_iceType, m_weather, m_sex, m_age, m_plumage, m_onOffTransect, m_condition, m_beaufort,
        m_recordType;
};
