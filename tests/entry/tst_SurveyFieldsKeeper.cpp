/*
 * Checks that the main survey form's fields are saved to the settings file as they change and put
 * back when the core starts again over the same folder. A CoreRun builds the core over a temporary
 * folder's database and settings file and runs its start-up work. A test runs one core in an inner
 * scope, lets it write, ends it, then starts a second over the same folder and compares field by
 * field. Further cases cover the first, middle and last entry of each choice list, stored values a
 * list no longer offers, and the single INFO line logged on a restore.
 */
#include "entry/ChoiceListModel.h"
#include "entry/EntryConfiguration.h"
#include "entry/SurveyFieldsKeeper.h"
#include "entry/SurveyForm.h"
#include "LogGuard.h"
#include "map/MapHandler.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"

#include <memory>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// One run of the program's core over the database and settings of a folder that
// outlives it, with the start-up work done.
struct CoreRun
{
    // The initialiser list names core before guard, but members are built in declaration order:
    // position, configuration and hub first, since hub takes the first two and core takes hub,
    // then guard, which reads core's log.
    explicit CoreRun(const QTemporaryDir& dir)
        : core(hub, dir.filePath("storage"), dir.filePath("settings.ini")), guard(core.log())
    {
        core.runStartupWork();
    }

    PositionHub position{*LocationHandler::instance()};
    MapConfiguration configuration;
    MapHandler hub{position, configuration};
    AppCore core;
    LogGuard guard;
};

// The main survey form's conditions, as an observer sets them, by field.
static QList<QPair<QString, QString>> conditionsOfTheMoment()
{
    // Fifteen fields, each with a value different from every other, so a value restored into the
    // wrong field shows.
    return {{"transect", "T7"},          {"txWidth", "300"},          {"onOffTransect", "ON"},
            {"portObserver", "AB"},      {"starboardObserver", "CD"}, {"portCondition", "3"},
            {"starboardCondition", "4"}, {"beaufort", "5"},           {"weather", "Drizzle"},
            {"cloudCover", "40"},        {"fogConc", "10"},           {"iceType", "Brash"},
            {"iceConc", "20"},           {"tripId", "TRIP-1"},        {"vessel", "Aurora"}};
}

class TestSurveyFieldsKeeper : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldComesBackAfterARestart()
    {
        QTemporaryDir dir;
        {
            CoreRun first(dir);
            // Nothing stored yet: nothing said.
            QCOMPARE(first.guard.messages("INFO").count(SurveyFieldsKeeper::restoredMessage()), 0);
            SurveyForm& form = first.core.surveyFields();
            for (const auto& [field, value] : conditionsOfTheMoment()) {
                // portObserver is typed in lower case, yet after the restart the loop below
                // expects AB.
                form.setProperty(field.toLatin1(), field == "portObserver" ? "ab" : value);
            }
            // On disk while the program still runs: a crash now loses nothing.
            QTRY_VERIFY(fileText(dir.filePath("settings.ini")).contains("surveyVessel=Aurora"));
            QVERIFY(fileText(dir.filePath("settings.ini")).contains("surveyTransect=T7"));
            QVERIFY2(first.guard.clean(), first.guard.report());
        }
        CoreRun second(dir);
        SurveyForm& form = second.core.surveyFields();
        for (const auto& [field, value] : conditionsOfTheMoment()) {
            QCOMPARE(form.property(field.toLatin1()).toString(), value);
        }
        // Exactly one restore line on the second start, against none on the first.
        QCOMPARE(second.guard.messages("INFO").count(SurveyFieldsKeeper::restoredMessage()), 1);
        // The edit dialogs' forms are filled from the rows they edit, never restored.
        QCOMPARE(second.core.editSurveyFields().transect(), QString());
        QVERIFY2(second.guard.clean(), second.guard.report());
    }

    // Every entry of a restored list comes back, the first (ON/OFF "OFF", Beaufort 0, the
    // first weather) as well as the middle and the last one.
    void everyEntryOfAListComesBack_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("which");
        // Six list fields times three positions give eighteen rows, named like "beaufort, middle".
        for (const char* field : {"onOffTransect", "beaufort", "portCondition",
                                  "starboardCondition", "weather", "iceType"}) {
            for (const char* which : {"first", "middle", "last"}) {
                QTest::addRow("%s, %s", field, which) << field << which;
            }
        }
    }

    void everyEntryOfAListComesBack()
    {
        QFETCH(QString, field);
        QFETCH(QString, which);
        QTemporaryDir dir;
        QString value;
        {
            CoreRun first(dir);
            const ChoiceListModel* list = first.core.configuration().listFor(field);
            QVERIFY(list);
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) {
                // Entries without text are skipped, so first and last mean the first and last
                // entries with text.
                if (!list->textAt(i).isEmpty()) {
                    entries << list->textAt(i);
                }
            }
            QVERIFY(entries.size() >= 2);
            // For five texts middle is index 2; for four it is index 2 as well.
            value = which == "first"    ? entries.first()
                    : which == "middle" ? entries.at(entries.size() / 2)
                                        : entries.last();
            // Another entry first, so that the one tested is a change whatever the form
            // starts with.
            const QString other = value == entries.first() ? entries.last() : entries.first();
            first.core.surveyFields().setProperty(field.toLatin1(), other);
            first.core.surveyFields().setProperty(field.toLatin1(), value);
            // The setting name is survey plus the field with its first letter raised: beaufort
            // gives surveyBeaufort.
            const QString setting = "survey" + field.left(1).toUpper() + field.mid(1);
            // A fresh QSettings is built on each poll, so the comparison reads what is in the file
            // at that moment.
            QTRY_COMPARE(QSettings(dir.filePath("settings.ini"), QSettings::IniFormat)
                             .value(setting)
                             .toString(),
                         value);
        }
        CoreRun second(dir);
        QCOMPARE(second.core.surveyFields().property(field.toLatin1()).toString(), value);
        QVERIFY2(second.guard.clean(), second.guard.report());
    }

    void aValueTheListNoLongerOffersIsLeftEmpty_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("restored");
        QTest::newRow("weather gone from the user lists") << "weather"
                                                          << "Hurricane"
                                                          << "";
        QTest::newRow("ice type gone") << "iceType"
                                       << "Nilas"
                                       << "";
        QTest::newRow("Beaufort past 12") << "beaufort"
                                          << "13"
                                          << "";
        QTest::newRow("condition past 5") << "portCondition"
                                          << "9"
                                          << "";
        QTest::newRow("weather still listed") << "weather"
                                              << "Fog"
                                              << "Fog";
        // The empty text is among the condition list's entries, so an empty stored value comes
        // back empty as a valid choice.
        QTest::newRow("empty condition is listed") << "starboardCondition"
                                                   << ""
                                                   << "";
    }

    void aValueTheListNoLongerOffersIsLeftEmpty()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QFETCH(QString, restored);
        QTemporaryDir dir;
        {
            // Written straight to the file before any core starts; the scope ends the QSettings,
            // whose destructor writes it out before the core reads.
            QSettings store(dir.filePath("settings.ini"), QSettings::IniFormat);
            store.setValue(SurveyFieldsKeeper::settingName(field), stored);
            store.setValue("surveyTransect", "T2"); // a field beside it still comes back
        }
        CoreRun run(dir);
        // A value outside the field's list comes back empty, while the transect beside it is
        // restored and the restore line is still logged once.
        QCOMPARE(run.core.surveyFields().property(field.toLatin1()).toString(), restored);
        QCOMPARE(run.core.surveyFields().transect(), QString("T2"));
        QCOMPARE(run.guard.messages("INFO").count(SurveyFieldsKeeper::restoredMessage()), 1);
        QVERIFY2(run.guard.clean(), run.guard.report());
    }

private:
    static QString fileText(const QString& path)
    {
        QFile file(path);
        // Empty text when the file cannot be opened, so a check for its content simply fails.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

QTEST_GUILESS_MAIN(TestSurveyFieldsKeeper)
#include "tst_SurveyFieldsKeeper.moc"
