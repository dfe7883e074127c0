// One configuration file's text given as each of the six files the observers'
// vocabulary is loaded from (hotkeys, user lists, optional fields, help texts, species
// code map, species validation list), read from real files the settings name and loaded
// as at start-up; then the lists, hotkeys and help texts are used as the forms use them.
#include "entry/EntryConfiguration.h"
#include "FuzzEnvironment.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

namespace {

const char* const files[] = {"hotkeys.json",        "userLists.json",
                             "optionalFields.json", "helpFields.json",
                             "speciesCodeMap.json", "speciesValidationList.json"};

// Settings naming the six files in the scratch folder, and a log whose database has no
// tables (entries reach the silenced debug output only), made once per process.
struct Configuration
{
    Configuration()
    {
        settings.setShortcutsFilename(environment.path(files[0]));
        settings.setUserListsFilename(environment.path(files[1]));
        settings.setOptionalFieldsFilename(environment.path(files[2]));
        settings.setHelpFieldsFilename(environment.path(files[3]));
        settings.setSpeciesCodeMapFilename(environment.path(files[4]));
        settings.setSpeciesValidationListFilename(environment.path(files[5]));
    }

    FuzzEnvironment& environment = FuzzEnvironment::instance();
    AppSettings settings{environment.path("settings.ini")};
    DatabaseConnection connection{environment.path("storage")};
    DiagnosticLog log{connection};
};

void use(EntryConfiguration& configuration)
{
    for (const QString& key : configuration.shortcutKeys()) {
        for (const QString& action : configuration.hotkeys().actionsFor(key)) {
            const QString field = action.section(QLatin1Char(':'), 0, 0).trimmed();
            configuration.offers(field, action.section(QLatin1Char(':'), 1).trimmed());
        }
    }
    QString error;
    for (const QVariant& code : configuration.speciesCodeMap()) {
        configuration.validationListContains(code.toString(), &error);
    }
    for (const QString& field : configuration.optionalFieldsJson().keys()) {
        const ChoiceListModel* list = configuration.listFor(field);
        if (list != nullptr) {
            list->textAt(list->count() - 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Configuration setup;
    const QByteArray text = FuzzEnvironment::bytesOf(data, size);
    for (const char* file : files) {
        setup.environment.writeFile(QLatin1String(file), text);
    }
    EntryConfiguration configuration(setup.settings, setup.log);
    configuration.loadAll();
    use(configuration);
    return 0;
}
