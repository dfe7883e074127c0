/*
 * Loads the six configuration files named by the settings and builds what the entry forms use from
 * them: the drop-down list models, the hotkey table, the optional-field flags, the merged help
 * texts, and the species code map and validation set. The constructor points one FileIO reader at
 * each path and repoints it whenever a settings path changes, but reads nothing. loadAll does the
 * reading, in an order where the hotkey table exists before the help merge and the hidden-field
 * warning use it. A failing file is logged through DiagnosticLog, and the other files still load.
 */
#include "EntryConfiguration.h"

#include "HotkeyGlossary.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Puts a blank entry in front, so a drop-down can show no choice; for example {"0","1"} becomes
// {"", "0", "1"}.
QStringList withEmptyFirst(const QStringList& texts)
{
    return QStringList{QString()} + texts;
}

// Leaves *error untouched on success, so callers pass an empty string and test it afterwards. The
// document is returned either way and is null when parsing failed.
QJsonDocument parseText(const QString& text, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString() + QStringLiteral(" at offset ") +
                 QString::number(parseError.offset);
    }
    return document;
}

} // namespace

EntryConfiguration::EntryConfiguration(AppSettings& settings, DiagnosticLog& log, QObject* parent)
    : QObject(parent), m_settings(settings), m_log(log)
{
    for (FileIO* reader :
         {&m_shortcutsFile, &m_userListsFile, &m_optionalFieldsFile, &m_helpFieldsFile,
          &m_speciesCodeMapFile, &m_speciesValidationListFile}) {
        connect(reader, &FileIO::error, this, [] { qDebug() << "An error occurred"; });
    }
    followPath(m_shortcutsFile, settings.shortcutsFilename());
    followPath(m_userListsFile, settings.userListsFilename());
    followPath(m_optionalFieldsFile, settings.optionalFieldsFilename());
    followPath(m_helpFieldsFile, settings.helpFieldsFilename());
    followPath(m_speciesCodeMapFile, settings.speciesCodeMapFilename());
    followPath(m_speciesValidationListFile, settings.speciesValidationListFilename());
    // A changed path takes effect for the next reading of that file.
    connect(&settings, &AppSettings::shortcutsFilenameChanged, this,
            [this] { followPath(m_shortcutsFile, m_settings.shortcutsFilename()); });
    connect(&settings, &AppSettings::userListsFilenameChanged, this,
            [this] { followPath(m_userListsFile, m_settings.userListsFilename()); });
    connect(&settings, &AppSettings::optionalFieldsFilenameChanged, this,
            [this] { followPath(m_optionalFieldsFile, m_settings.optionalFieldsFilename()); });
    connect(&settings, &AppSettings::helpFieldsFilenameChanged, this,
            [this] { followPath(m_helpFieldsFile, m_settings.helpFieldsFilename()); });
    connect(&settings, &AppSettings::speciesCodeMapFilenameChanged, this,
            [this] { followPath(m_speciesCodeMapFile, m_settings.speciesCodeMapFilename()); });
    connect(&settings, &AppSettings::speciesValidationListFilenameChanged, this, [this] {
        followPath(m_speciesValidationListFile, m_settings.speciesValidationListFilename());
    });
    // The built-in flags stand until parseJson runs, so optionalFieldsJson holds flags before any
    // file is read.
    m_optionalFields = builtInOptionalFields();
}

void EntryConfiguration::followPath(FileIO& reader, const QString& path)
{
    reader.setSource(path);
}

void EntryConfiguration::error(const QString& message)
{
    // Every load failure ends up here and is logged at ERROR level; nothing is thrown, and each
    // caller decides whether to stop.
    m_log.logger(QStringLiteral("ERROR"), message);
}

QVariantMap EntryConfiguration::builtInOptionalFields()
{
    QVariantMap flags;
    // A key maps to true when its field is shown: the 22 names below default to shown and the 13
    // after them to hidden. These names use snake_case, unlike the camelCase names listFor takes.
    for (const char* shown : {"vessel",
                              "tx_width",
                              "trip_id",
                              "transect",
                              "port_observer",
                              "starboard_observer",
                              "port_condition",
                              "starboard_condition",
                              "beaufort",
                              "weather",
                              "on_off_transect",
                              "obs_side_io",
                              "behavior_primary",
                              "behavior_secondary",
                              "age",
                              "sex",
                              "plumage",
                              "bin",
                              "date",
                              "time",
                              "comments",
                              "flock_id"}) {
        flags.insert(QString::fromLatin1(shown), true);
    }
    for (const char* hidden :
         {"cloud_cover", "ice_type", "obs_side_ps", "distance", "angle", "fog_conc", "ice_conc",
          "user_select_1", "user_select_2", "user_text", "user_numeric", "lat", "lon"}) {
        flags.insert(QString::fromLatin1(hidden), false);
    }
    return flags;
}

const ChoiceListModel* EntryConfiguration::listFor(const QString& field) const
{
    // The table of pointers to members is built once and shared by every instance, and each lookup
    // applies the pointer to this object. Port and starboard condition both map to m_condition, so
    // both drop-downs offer the same entries.
    static const QHash<QString, const ChoiceListModel EntryConfiguration::*> lists = {
        {QStringLiteral("primaryBehavior"), &EntryConfiguration::m_primaryBehavior},
        {QStringLiteral("secondaryBehavior"), &EntryConfiguration::m_secondaryBehavior},
        {QStringLiteral("bin"), &EntryConfiguration::m_bin},
        {QStringLiteral("userSelectOne"), &EntryConfiguration::m_userSelectOne},
        {QStringLiteral("userSelectTwo"), &EntryConfiguration::m_userSelectTwo},
        {QStringLiteral("iceType"), &EntryConfiguration::m_iceType},
        {QStringLiteral("weather"), &EntryConfiguration::m_weather},
        {QStringLiteral("sex"), &EntryConfiguration::m_sex},
        {QStringLiteral("age"), &EntryConfiguration::m_age},
        {QStringLiteral("plumage"), &EntryConfiguration::m_plumage},
        {QStringLiteral("onOffTransect"), &EntryConfiguration::m_onOffTransect},
        {QStringLiteral("portCondition"), &EntryConfiguration::m_condition},
        {QStringLiteral("starboardCondition"), &EntryConfiguration::m_condition},
        {QStringLiteral("beaufort"), &EntryConfiguration::m_beaufort},
        {QStringLiteral("type"), &EntryConfiguration::m_recordType},
    };
    const auto member = lists.value(field, nullptr);
    return member ? &(this->*member) : nullptr;
}

bool EntryConfiguration::offers(const QString& field, const QString& text) const
{
    const ChoiceListModel* list = listFor(field);
    // A field with no list offers nothing, so the result is false instead of a null dereference.
    return list && list->find(text) >= 0;
}

void EntryConfiguration::loadAll()
{
    // Order matters: parseHelpJson needs the hotkey table from makeShortcuts, and the warning
    // needs both the hotkeys and the flags from parseJson.
    loadSpeciesFiles();
    populateUserDefinedModels();
    populateOtherModels();
    makeShortcuts();
    parseJson();
    parseHelpJson();
    warnOfHotkeysFillingHiddenFields();
}

void EntryConfiguration::warnOfHotkeysFillingHiddenFields()
{
    // A hidden field still takes the hotkey's value and stores it, unseen by the observer.
    const QStringList hidden =
        HotkeyGlossary::hotkeysFillingHiddenFields(m_hotkeys, m_optionalFields);
    // Logged once, as a single warning naming all the offending hotkeys joined by commas.
    if (!hidden.isEmpty()) {
        m_log.logger(
            QStringLiteral("WARNING"),
            QStringLiteral("hotkeys fill or go to fields that the optional-fields file hides: ") +
                hidden.join(QStringLiteral(", ")));
    }
}

QStringList EntryConfiguration::hotkeyHelp() const
{
    return HotkeyGlossary::lines(m_hotkeys);
}

void EntryConfiguration::loadSpeciesFiles()
{
    const QString failure = QStringLiteral("error in main ApplicationWindow.onCompleted: ");
    QString problem;
    const QJsonDocument map = parseText(m_speciesCodeMapFile.read(), &problem);
    if (!problem.isEmpty()) {
        error(failure + problem);
        // A bad code map stops here, so the previous code map and validation list stay in place.
        return;
    }
    m_speciesCodeMap = map.object().toVariantMap();
    const QJsonDocument list = parseText(m_speciesValidationListFile.read(), &problem);
    if (!problem.isEmpty()) {
        error(failure + problem);
        return;
    }
    // The list is kept as an array, or as an object when the file's top level is one, so
    // validationListContains can tell the two apart.
    m_speciesValidationList = list.isArray() ? QJsonValue(list.array()) : QJsonValue(list.object());
    // Every key checks the code: a set answers at once, whatever the list's length.
    m_validationCodes.clear();
    // For an object document array() is empty, so the set stays empty; entries that are not
    // strings are skipped.
    for (const QJsonValue& entry : list.array()) {
        if (entry.isString()) {
            m_validationCodes.insert(entry.toString());
        }
    }
}

bool EntryConfiguration::validationListContains(const QString& code, QString* error) const
{
    // A validation file whose top level was an object lands here: the code is reported absent, and
    // *error says why.
    if (!m_speciesValidationList.isArray()) {
        *error = QStringLiteral("the species validation list is not a list");
        return false;
    }
    return m_validationCodes.contains(code);
}

void EntryConfiguration::populateUserDefinedModels()
{
    for (ChoiceListModel* model :
         {&m_primaryBehavior, &m_secondaryBehavior, &m_bin, &m_userSelectOne, &m_userSelectTwo,
          &m_iceType, &m_weather, &m_age, &m_sex, &m_plumage}) {
        // Each list is first reset to a single blank entry, so a list the file lacks still shows a
        // blank choice and a second load does not append to the first.
        model->setTexts({QString()});
    }
    QString problem;
    const QJsonDocument document = parseText(m_userListsFile.read(), &problem);
    if (!problem.isEmpty()) {
        // A parse failure is not fatal: lists becomes null, every fillUserList logs its member as
        // not a list, and each model keeps only its blank entry.
        error(QStringLiteral("error parsing userLists.json: ") + problem);
    }
    const QJsonValue lists = document.isObject() ? QJsonValue(document.object()) : QJsonValue();
    const QJsonValue behavior = lists[QStringLiteral("behavior")];
    fillUserList(behavior, "primary", m_primaryBehavior,
                 QStringLiteral("error adding behaviors to model: "));
    // Secondary behaviors are read only when the primary ones form a list; otherwise the secondary
    // list stays blank and no second error is logged.
    if (behavior[QStringLiteral("primary")].isArray()) {
        fillUserList(behavior, "secondary", m_secondaryBehavior,
                     QStringLiteral("error adding behaviors to model: "));
    }
    fillUserList(lists, "bin", m_bin, QStringLiteral("error adding bins to model: "));
    fillUserList(lists, "user_select_1", m_userSelectOne,
                 QStringLiteral("error adding userSelectOne to model: "));
    fillUserList(lists, "user_select_2", m_userSelectTwo,
                 QStringLiteral("error adding userSelectTwo to model: "));
    fillUserList(lists, "ice_type", m_iceType, QStringLiteral("error adding ice_types to model: "));
    fillUserList(lists, "weather", m_weather, QStringLiteral("error adding weather to model: "));
    fillUserList(lists, "sex", m_sex, QStringLiteral("error adding sexes to model: "));
    fillUserList(lists, "age", m_age, QStringLiteral("error adding ages to model: "));
    fillUserList(lists, "plumage", m_plumage, QStringLiteral("error adding plumages to model: "));
    emit listsRebuilt();
}

void EntryConfiguration::fillUserList(const QJsonValue& lists, const char* member,
                                      ChoiceListModel& model, const QString& failure)
{
    const QJsonValue list = lists[QLatin1String(member)];
    if (!list.isArray()) {
        error(failure + QString::fromLatin1(member) + QStringLiteral(" is not a list"));
        return;
    }
    for (const QJsonValue& entry : list.toArray()) {
        // Each entry is converted to text through QVariant, so a number such as 3 in the file
        // becomes the choice "3".
        model.append(entry.toVariant().toString());
    }
}

void EntryConfiguration::populateOtherModels()
{
    // On/off has no blank entry: exactly these two choices.
    m_onOffTransect.setTexts({QStringLiteral("OFF"), QStringLiteral("ON")});
    // Condition gets a blank plus 0 to 5, seven entries; Beaufort below gets a blank plus 0 to 12,
    // fourteen.
    m_condition.setTexts(withEmptyFirst({"0", "1", "2", "3", "4", "5"}));
    QStringList beaufort;
    for (int force = 0; force <= 12; ++force) {
        beaufort << QString::number(force);
    }
    m_beaufort.setTexts(withEmptyFirst(beaufort));
    m_recordType.setTexts(withEmptyFirst({"USER", "GPS", "DEL"}));
    emit listsRebuilt();
}

void EntryConfiguration::makeShortcuts()
{
    QString problem;
    // On failure the code emits hotkeysMissing instead of shortcutsChanged, so properties bound to
    // the table are not told to refresh.
    if (!m_hotkeys.parse(m_shortcutsFile.read(), &problem)) {
        error(QStringLiteral("error in makeShortcuts: no valid hotkeys file found!"));
        emit hotkeysMissing();
        return;
    }
    emit shortcutsChanged();
}

void EntryConfiguration::parseJson()
{
    QString problem;
    const QJsonDocument document = parseText(m_optionalFieldsFile.read(), &problem);
    // A file that fails to parse, or is not an object, falls back to the built-in flags without
    // logging. A parsed object replaces them whole, so a field it omits has no flag.
    m_optionalFields = problem.isEmpty() && document.isObject() ? document.object().toVariantMap()
                                                                : builtInOptionalFields();
    emit optionalFieldsJsonChanged();
}

void EntryConfiguration::parseHelpJson()
{
    const QVariantMap hotkeyHelp = hotkeysToTooltip();
    QString problem;
    const QJsonDocument document = parseText(m_helpFieldsFile.read(), &problem);
    QVariantMap help;
    // A help file that fails to parse is logged with its source path; help then starts empty, and
    // only the hotkey tooltips remain.
    if (!problem.isEmpty()) {
        error(QStringLiteral("error help fields: ") + problem + QStringLiteral(" from FileIO(") +
              m_helpFieldsFile.source() + QLatin1Char(')'));
    } else {
        help = document.object().toVariantMap();
    }
    // Read before the merge, so generalHelp keeps the file's text alone even when a tooltip shares
    // its key.
    m_generalHelp = help.value(QStringLiteral("help")).toString();
    for (auto it = hotkeyHelp.cbegin(); it != hotkeyHelp.cend(); ++it) {
        const QString fileText = help.value(it.key()).toString();
        // A key present in both is joined as file text, a comma, a line break, then the tooltip:
        // "Bird age" and "A: adult" give "Bird age, \nA: adult". A key in only one keeps its own
        // text.
        help.insert(it.key(), fileText.isEmpty()
                                  ? it.value().toString()
                                  : fileText + QStringLiteral(", \n") + it.value().toString());
    }
    m_helpFields = help;
    emit helpFieldsJsonChanged();
    // The merged map goes to the log at DEBUG level as compact JSON.
    m_log.logger(
        QStringLiteral("DEBUG"),
        QString::fromUtf8(
            QJsonDocument(QJsonObject::fromVariantMap(help)).toJson(QJsonDocument::Compact)));
}
