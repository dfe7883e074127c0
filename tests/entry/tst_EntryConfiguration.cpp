/*
 * Loads the entry configuration files that an EntryFixture writes into a temporary folder, then
 * checks what the configuration exposes afterwards. That covers the shortcut keys and their order,
 * the plain-word and tooltip help, the merged help texts, the list models with their leading empty
 * entry, and the optional fields. A data-driven case breaks or removes one file at a time. Each
 * expected error is declared on the log guard before loading, and the case then checks which parts
 * still loaded. Some cases call single steps such as makeShortcuts or parseJson in place of
 * loadAll, so those steps also work on their own.
 */
#include "entry/HotkeyGlossary.h"
#include "EntryFixture.h"

#include <QSignalSpy>
#include <QtTest>

class TestEntryConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void sampleConfigurationLoadsWithoutErrors()
    {
        EntryFixture f;
        f.writeSampleConfiguration();
        f.configuration.loadAll();
        // The guard is clean only when every logged error was expected. No errors are expected
        // here, so any error fails the test and its report is printed.
        QVERIFY2(f.guard.clean(), f.guard.report());
        QVERIFY(f.configuration.hotkeysLoaded());
        QVERIFY(f.configuration.shortcutKeys().contains("A"));
        QVERIFY(f.configuration.shortcutKeys().contains("Return"));
        QCOMPARE(f.configuration.binList()->texts(),
                 QStringList({"", "1", "2", "3", "4", "OFF-TX"}));
        QVERIFY(f.configuration.speciesCodeMap().contains("NF"));
        QString error;
        // The error string is only an out-parameter for the lookup, and this case does not read
        // it.
        QVERIFY(f.configuration.validationListContains("NOFU", &error));
        QVERIFY(
            f.configuration.helpFieldsJson().value("species").toString().contains("Ctrl+1:NOFU"));
        // Every field the sample's hotkeys fill or go to is shown by its optional fields;
        // bins and bearings come with their distance and angle.
        QCOMPARE(f.guard.messages("WARNING"), QStringList());
        for (const char* shown : {"distance", "angle", "bin"}) {
            QVERIFY2(f.configuration.optionalFieldsJson().value(shown).toBool(), shown);
        }
    }

    void hotkeysInPlainWords_data()
    {
        QTest::addColumn<QByteArray>("hotkeys");
        QTest::addColumn<QStringList>("lines");
        // Return comes first in the file, yet the summary lines for typing keys are listed ahead
        // of it. Letters and digits each collapse into a single line.
        QTest::newRow("typing keys summed up first")
            << QByteArray(R"({"Return": "submit", "A": "", "B": "", "7": ""})")
            << QStringList({"Letter keys: type the species code", "Digit keys: type the count",
                            "Return: store the observation"});
        QTest::newRow("values")
            << QByteArray(R"({"Ctrl+1": "species: NOFU", "F1": "primaryBehavior: Sitting: on water",
                             "F9": "bin: OFF-TX", "F2": "userSelectTwo: kelp"})")
            << QStringList({"Ctrl+1: species NOFU", "F1: primary behaviour Sitting: on water",
                            "F9: distance bin OFF-TX", "F2: second user list kelp"});
        QTest::newRow("toggles and focus")
            << QByteArray(R"({"Ctrl+I": "obsSideIOToggle", "Ctrl+O": "observerFocus"})")
            << QStringList(
                   {"Ctrl+I: toggle inshore/offshore", "Ctrl+O: go to the port observer field"});
        // The actions of a list are joined in file order with ", then ".
        QTest::newRow("several actions in order")
            << QByteArray(R"({"F5": ["bin: 1", "age: Adult"]})")
            << QStringList({"F5: distance bin 1, then age Adult"});
        QTest::newRow("no action")
            << QByteArray(R"({"F4": []})") << QStringList({"F4: does nothing"});
        QTest::newRow("unknown action")
            << QByteArray(R"({"F3": "dance"})")
            << QStringList({"F3: does nothing (\"dance\" is not an action Pelagrin knows)"});
    }

    void hotkeysInPlainWords()
    {
        QFETCH(QByteArray, hotkeys);
        QFETCH(QStringList, lines);
        EntryFixture f;
        // Only the hotkeys file is written, because makeShortcuts alone is enough to build the
        // plain-word help.
        f.write("hotkeys", hotkeys);
        f.configuration.makeShortcuts();
        QCOMPARE(f.configuration.hotkeyHelp(), lines);
    }

    // A hotkey that fills a field the optional fields hide, or moves the focus into one, is
    // named once at start-up, with the field, in one warning; keys that only type or go to
    // shown fields are not.
    void hotkeysFillingHiddenFieldsAreNamedOnce()
    {
        EntryFixture f;
        f.writeSampleConfiguration();
        // A is a typing key, so it fills no field. Ctrl+1 and Ctrl+N reach species and count,
        // which are not named in the warning below even though the file leaves them out.
        f.write("hotkeys", R"({"A": "", "F11": "age: Juvenile", "F12": "sex: Unknown",
                              "Ctrl+P": "obsSidePSToggle", "Ctrl+D": "distanceFocus",
                              "Ctrl+A": "angleFocus", "Ctrl+N": "countFocus",
                              "Ctrl+1": "species: NOFU"})");
        f.write("optionalFields",
                R"({"age": true, "obs_side_ps": false, "distance": false, "angle": true})");
        f.configuration.loadAll();
        // All the offenders share one warning line, in file order, and each says whether the key
        // fills the field or goes to it.
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({"hotkeys fill or go to fields that the optional-fields file hides: "
                              "F12 fills sex, Ctrl+P fills obs_side_ps, Ctrl+D goes to distance"}));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void hotkeysKeepFileOrderAndLists()
    {
        EntryFixture f;
        f.write("hotkeys", R"({"Z": "", "F5": ["bin: 1", "age: Adult"], "A": "species: NOFU",
                              "Return": "submit", "F1": "primaryBehavior: Sitting: on water"})");
        f.configuration.makeShortcuts();
        // Letter keys are heard with Shift too.
        QCOMPARE(f.configuration.shortcutKeys(),
                 QStringList({"Z", "F5", "A", "Return", "F1", "Shift+Z", "Shift+A"}));
        QCOMPARE(f.configuration.hotkeys().actionsFor("F5"), QStringList({"bin: 1", "age: Adult"}));

        const QVariantMap help = f.configuration.hotkeysToTooltip();
        // A species hotkey is listed under its field as key:code, with no space between them.
        QCOMPARE(help.value("species").toString(), QString("A:NOFU"));
        // The submit action is filed under "help" and not under a field of its own.
        QCOMPARE(help.value("help").toString(), QString("Return:submit"));
        // A list is joined with commas before it is split at colons.
        QCOMPARE(help.value("bin").toString(), QString("F5: 1,age: Adult"));
        // Only the first colon separates the field, so "Sitting: on water" keeps its own colon.
        QCOMPARE(help.value("primaryBehavior").toString(), QString("F1: Sitting: on water"));
        QVERIFY(!help.contains("")); // typing keys are not listed
    }

    void helpTextsMergeTheHotkeys()
    {
        EntryFixture f;
        f.write("hotkeys", R"({"A": "species: NOFU", "B": "species: BLKI", "Return": "submit"})");
        f.write("helpFields", R"({"species": "Four-letter code.", "count": "How many."})");
        f.configuration.makeShortcuts();
        f.configuration.parseHelpJson();
        const QVariantMap help = f.configuration.helpFieldsJson();
        // The file's text comes first, and each hotkey follows it in file order, all joined with
        // ", \n".
        QCOMPARE(help.value("species").toString(),
                 QString("Four-letter code., \nA:NOFU, \nB:BLKI"));
        QCOMPARE(help.value("count").toString(), QString("How many."));
        // No help text for "help" is in the file, yet the submit hotkey still creates that entry.
        QCOMPARE(help.value("help").toString(), QString("Return:submit"));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void listsStartWithTheEmptyEntry()
    {
        EntryFixture f;
        f.write("userLists",
                R"({"behavior": {"primary": ["Flying", "Sitting"], "secondary": ["Feeding"]},
            "bin": ["1", "2", "OFF-TX"], "user_select_1": [], "user_select_2": ["x"],
            "ice_type": ["Brash"], "weather": ["Fog"], "sex": ["Male"], "age": ["Adult"],
            "plumage": ["Dark"]})");
        f.configuration.populateUserDefinedModels();
        f.configuration.populateOtherModels();
        QVERIFY2(f.guard.clean(), f.guard.report());
        QCOMPARE(f.configuration.binList()->texts(), QStringList({"", "1", "2", "OFF-TX"}));
        QCOMPARE(f.configuration.primaryBehaviorList()->texts(),
                 QStringList({"", "Flying", "Sitting"}));
        QCOMPARE(f.configuration.secondaryBehaviorList()->texts(), QStringList({"", "Feeding"}));
        // An empty array in the file still yields a model holding just the empty entry.
        QCOMPARE(f.configuration.userSelectOneList()->texts(), QStringList({""}));
        // The on/off-transect list is not read from the file and has no empty entry, so it starts
        // at OFF.
        QCOMPARE(f.configuration.onOffTransectList()->texts(), QStringList({"OFF", "ON"}));
        QCOMPARE(f.configuration.conditionList()->count(), 7);
        // Index 13 holding "12" is consistent with an empty entry followed by the values 0 through
        // 12.
        QCOMPARE(f.configuration.beaufortList()->textAt(13), QString("12"));
        QCOMPARE(f.configuration.recordTypeList()->texts(),
                 QStringList({"", "USER", "GPS", "DEL"}));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // "-" for a missing file
        QTest::addColumn<QStringList>("errors");

        // When the file cannot be parsed, every list step that follows logs its own error in this
        // order. The trailing ": " is where each message goes on.
        const QStringList listSteps = {
            "error adding behaviors to model: ",     "error adding bins to model: ",
            "error adding userSelectOne to model: ", "error adding userSelectTwo to model: ",
            "error adding ice_types to model: ",     "error adding weather to model: ",
            "error adding sexes to model: ",         "error adding ages to model: ",
            "error adding plumages to model: "};
        QTest::newRow("hotkeys missing")
            << "hotkeys" << QByteArray("-")
            << QStringList{"error in makeShortcuts: no valid hotkeys file found!"};
        QTest::newRow("hotkeys invalid")
            << "hotkeys" << QByteArray("{\"A\": ")
            << QStringList{"error in makeShortcuts: no valid hotkeys file found!"};
        QTest::newRow("user lists invalid")
            << "userLists" << QByteArray("[1,")
            << QStringList{"error parsing userLists.json: "} + listSteps;
        // A valid file that lacks only "bin" makes just the bins step fail.
        QTest::newRow("user lists without bins")
            << "userLists" << QByteArray(R"({"behavior": {"primary": [], "secondary": []},
            "user_select_1": [], "user_select_2": [], "ice_type": [], "weather": [], "sex": [], "age": [], "plumage": []})")
            << QStringList{"error adding bins to model: "};
        // A missing optional-fields file logs no error, and the built-in set is used instead, as
        // checked below.
        QTest::newRow("optional fields missing")
            << "optionalFields" << QByteArray("-") << QStringList{};
        QTest::newRow("help fields invalid")
            << "helpFields" << QByteArray("nonsense") << QStringList{"error help fields: "};
        // A broken code map and a missing validation list both end in the same message.
        QTest::newRow("code map invalid")
            << "speciesCodeMap" << QByteArray("{")
            << QStringList{"error in main ApplicationWindow.onCompleted: "};
        QTest::newRow("validation list missing")
            << "speciesValidationList" << QByteArray("-")
            << QStringList{"error in main ApplicationWindow.onCompleted: "};
    }

    void failures()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, errors);

        EntryFixture f;
        f.writeSampleConfiguration();
        // The "-" marker deletes the file the sample wrote, instead of overwriting it.
        if (content == "-") {
            QFile::remove(f.pathOf(file));
        } else {
            f.write(file, content);
        }
        for (const QString& error : errors) {
            // Each expected error is declared before loading, so the guard can tell expected
            // messages from unexpected ones.
            f.guard.expectError(error);
        }
        QSignalSpy missingHotkeys(&f.configuration, &EntryConfiguration::hotkeysMissing);
        f.configuration.loadAll();
        QVERIFY2(f.guard.clean(), f.guard.report());

        // What remains.
        QCOMPARE(f.configuration.hotkeysLoaded(), file != "hotkeys");
        // hotkeysMissing fires exactly once, and only when the hotkeys file is the broken one.
        QCOMPARE(missingHotkeys.count(), file == "hotkeys" ? 1 : 0);
        // Any userLists failure, including the missing bins, leaves only the empty entry.
        // Otherwise the sample gives the empty entry plus five bins.
        QCOMPARE(f.configuration.binList()->count(), file == "userLists" ? 1 : 6);
        QString error;
        const bool listLoaded = f.configuration.validationListContains("NOFU", &error);
        // Both species rows make the lookup fail, so a broken code map also leaves the validation
        // list unanswered.
        QCOMPARE(listLoaded, !file.startsWith("species"));
        QCOMPARE(f.configuration.speciesCodeMap().isEmpty(), file == "speciesCodeMap");
        if (file == "optionalFields") {
            QCOMPARE(f.configuration.optionalFieldsJson(),
                     EntryConfiguration::builtInOptionalFields());
        }
        if (file == "helpFields") {
            // With no help text from the file, the species help starts directly with the sample's
            // hotkey.
            QVERIFY(f.configuration.helpFieldsJson().value("species").toString().startsWith(
                "Ctrl+1:NOFU"));
        }
        if (file == "hotkeys") {
            // Without hotkeys, no submit key can add its help, whether or not a "help" entry
            // exists at all.
            QVERIFY(!f.configuration.helpFieldsJson().contains("help") ||
                    !f.configuration.helpFieldsJson().value("help").toString().contains("submit"));
        }
    }

    void optionalFieldMissingFromAParsedFileIsHidden()
    {
        EntryFixture f;
        f.write("optionalFields", R"({"comments": true})");
        f.configuration.parseJson();
        // A field that the parsed file leaves out is hidden, even where the built-in default would
        // show it.
        QCOMPARE(f.configuration.optionalFieldsJson().value("bin").toBool(), false);
        QCOMPARE(EntryConfiguration::builtInOptionalFields().value("bin").toBool(), true);
    }

    void aChangedPathIsReadNextTime()
    {
        EntryFixture f;
        f.write("hotkeys", R"({"A": ""})");
        f.write("other", R"({"B": ""})");
        f.configuration.makeShortcuts();
        // Changing the path in the settings is enough: the next makeShortcuts reads the new file.
        f.settings.setShortcutsFilename(f.pathOf("other"));
        f.configuration.makeShortcuts();
        // The old A keys are gone, so the second call replaces the shortcut list and does not
        // merge into it.
        QCOMPARE(f.configuration.shortcutKeys(), QStringList({"B", "Shift+B"}));
    }
};

QTEST_GUILESS_MAIN(TestEntryConfiguration)
#include "tst_EntryConfiguration.moc"
