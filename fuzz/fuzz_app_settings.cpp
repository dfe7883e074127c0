// The settings store as a real ini file with any content, restored into the settings
// of the main window: every value comes back with the type of its built-in default,
// and a change is written back to the same file.
#include "FuzzEnvironment.h"
#include "store/AppSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEnvironment& environment = FuzzEnvironment::instance();
    const QString path =
        environment.writeFile(QStringLiteral("settings.ini"), FuzzEnvironment::bytesOf(data, size));
    AppSettings settings(path);
    const QVariantMap values = settings.values();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        FuzzEnvironment::require(it.value().metaType() ==
                                     AppSettings::defaultValue(it.key()).metaType(),
                                 "a setting of another type than its default");
    }
    settings.setRecord(settings.record() == 7 ? 8 : 7);
    return 0;
}
