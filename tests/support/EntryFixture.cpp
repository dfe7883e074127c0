/*
 * Sets up the entry fixture. The temporary folder holds the settings file, the database and one
 * JSON file per configuration name, and the settings point at those files before any test writes
 * them. write replaces a file whole, and writeSampleConfiguration copies the shipped samples in
 * under the same names.
 */
#include "EntryFixture.h"

#include <QDir>
#include <QFile>

EntryFixture::EntryFixture()
    : settings(dir.filePath("settings.ini")), connection(dir.path()), log(connection),
      database(connection, log), configuration(settings, log), guard(log)
{
    database.dbInit();
    settings.setShortcutsFilename(pathOf("hotkeys"));
    settings.setUserListsFilename(pathOf("userLists"));
    settings.setOptionalFieldsFilename(pathOf("optionalFields"));
    settings.setHelpFieldsFilename(pathOf("helpFields"));
    settings.setSpeciesCodeMapFilename(pathOf("speciesCodeMap"));
    settings.setSpeciesValidationListFilename(pathOf("speciesValidationList"));
}

QString EntryFixture::pathOf(const QString& file) const
{
    // For example, "hotkeys" becomes hotkeys.json in the temporary folder.
    return dir.filePath(file + ".json");
}

void EntryFixture::write(const QString& file, const QByteArray& content)
{
    QFile out(pathOf(file));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(content);
}

void EntryFixture::writeSampleConfiguration()
{
    for (const char* name : {"hotkeys", "userLists", "optionalFields", "helpFields",
                             "speciesCodeMap", "speciesValidationList"}) {
        QFile sample(QStringLiteral(PELAGRIN_SOURCE_DIR "/survey-logger/sample-config/") + name +
                     ".json");
        sample.open(QIODevice::ReadOnly);
        write(name, sample.readAll());
    }
}
