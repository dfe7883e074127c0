/*
 * Drives the hotkey engine through an EngineFixture with a fixed table, pressing keys by name and
 * reading back the user and survey fields, the stored rows, the log and the session. The first key
 * that starts an observation stamps the date, time and position from the fixture's clock, and the
 * record number is taken at that point. Return stores the row and resets the engine to the species
 * field. Letters build a species code, which the code map can expand. Digits fill the count.
 * One-letter species keys count as letters after a code. Edit mode turns the storing keys into a
 * single warning but keeps the focus keys working.
 */
#include "EngineFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Keys of these tests: letters and digits type, M is a species hotkey, Return submits.
static const QByteArray testHotkeys = R"({
    "A": "", "B": "", "F": "", "K": "", "L": "", "N": "", "O": "", "U": "", "I": "",
    "0": "", "1": "", "2": "", "3": "", "4": "", "5": "", "6": "", "7": "", "8": "", "9": "",
    "M": "species: NOFU", "Ctrl+2": "species: BLKI",
    "Return": "submit", "Backspace": "backspace", "Delete": "delete",
    "F1": ["primaryBehavior: Sitting", "bin: 2"], "F2": "bin: nonexistent",
    "F3": "wave", "F4": "", "#": "", "F5": "species:NOFU",
    "F6": "transectToggle", "F7": "obsSideIOToggle", "F8": "flockToggle",
    "F9": "primaryBehavior Sitting", "F10": "countFocus", "F11": "clear"
})";

class TestHotkeyEngine : public QObject
{
    Q_OBJECT

private slots:
    // Every test starts from the same position, so the worked sequence's coordinates are known.
    void init() { EngineFixture::startAt(57.123456789, -170.987654321); }

    // The worked sequence: M fills the code, 3 and 0 the count, Return stores.
    void workedSequenceStoresOneRow()
    {
        EngineFixture f(testHotkeys);
        f.settings.setRecord(41);
        // The first key starts the observation. The count defaults to 1 and the record moves from
        // 41 to 42 at once, before anything is stored.
        f.press({"M"});
        QCOMPARE(f.userFields.species(), QString("NOFU"));
        QCOMPARE(f.userFields.count(), QString("1"));
        QCOMPARE(f.userFields.date(), QString("2026-07-14"));
        QCOMPARE(f.userFields.time(), QString("10:15:03"));
        QCOMPARE(f.userFields.lat(), QString("57.123457"));
        // The row keeps 57.123456789 in full. The two displayed texts each carry eight significant
        // digits.
        QCOMPARE(f.userFields.lon(), QString("-170.98765"));
        QCOMPARE(f.settings.record(), 42);

        // The clock and position change before the remaining keys, so the row can be checked for
        // the first key's values.
        f.now = f.now.addSecs(37); // stored 37 seconds and some way after the first key
        f.moveTo(57.2, -171.1);
        // 3 replaces the default count and 0 appends to it, giving 30.
        f.press({"3", "0", "Return"});

        const QList<QVariantMap> rows = f.rows();
        QCOMPARE(rows.size(), 1);
        const QVariantMap row = rows.first();
        QCOMPARE(row.value("species").toString(), QString("NOFU"));
        QCOMPARE(row.value("count").toInt(), 30);
        QCOMPARE(row.value("record").toInt(), 42);
        QCOMPARE(row.value("date").toString(), QString("2026-07-14"));
        QCOMPARE(row.value("time").toString(), QString("10:15:03"));
        // Position, date, time and gps_time are all those of the first key.
        QVERIFY2(row.value("gps_time").toString().startsWith("2026-07-14T10:15:03"),
                 qPrintable(row.value("gps_time").toString()));
        // gps_time ends in the local UTC offset as ±hhmm.
        QVERIFY(row.value("gps_time").toString().contains(QRegularExpression("[+-]\\d{4}$")));
        QCOMPARE(row.value("latitude_wgs84").toDouble(), 57.123456789);
        QCOMPARE(row.value("type").toString(), QString("USER"));
        // No comment was typed, so the column is stored as NULL and not as an empty string.
        QVERIFY(row.value("comments").isNull());

        // The form is empty for the next one; the engine starts over at the species.
        QCOMPARE(f.userFields.species(), QString());
        QCOMPARE(f.engine.shortcutField(), QString("species"));
        QCOMPARE(f.engine.lastShortcutKey(), QString());
        QCOMPARE(f.observations.count(), 1);
        QCOMPARE(f.guard.messages("INFO").last(), QString("submitted obs NOFU, 30"));
        QVERIFY(f.session.acquisitionMode());
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void keySequences_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("species");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QStringList>("errors");

        // The species key's own letter M becomes the first letter of a typed code. MA is not in
        // this test's code map, so it stays MA.
        QTest::newRow("species hotkey, then a letter: an abbreviation")
            << QStringList{"M", "A"} << "MA"
            << "1" << QStringList{};
        // NF expands to NOFU through the code map. The next F and U match the expansion's third
        // and fourth letters, so they are absorbed.
        QTest::newRow("expanded abbreviation, redundant third and fourth letters")
            << QStringList{"N", "F", "F", "U"} << "NOFU"
            << "1" << QStringList{};
        // K does not match the expansion, so it is appended.
        QTest::newRow("after the expansion another letter is appended")
            << QStringList{"N", "F", "K"} << "NOFUK"
            << "1" << QStringList{};
        // The first digit replaces the default count of 1 instead of appending to it.
        QTest::newRow("a digit after a letter replaces the count")
            << QStringList{"B", "L", "3"} << "BL"
            << "3" << QStringList{};
        // No letter started a species here, so the species stays empty and both digits make the
        // count.
        QTest::newRow("a digit after a digit appends") << QStringList{"3", "4"} << ""
                                                       << "34" << QStringList{};
        QTest::newRow("backspace after a species hotkey erases the code")
            << QStringList{"M", "Backspace"} << ""
            << "1" << QStringList{};
        QTest::newRow("backspace after a typed letter erases the letter")
            << QStringList{"B", "L", "Backspace"} << "B"
            << "1" << QStringList{};
        // The count had become 45, and Backspace removes the last digit.
        QTest::newRow("backspace in the count") << QStringList{"B", "4", "5", "Backspace"} << "B"
                                                << "4" << QStringList{};
        QTest::newRow("delete empties the species") << QStringList{"B", "L", "Delete"} << ""
                                                    << "1" << QStringList{};
        QTest::newRow("delete empties the count") << QStringList{"B", "4", "Delete"} << "B"
                                                  << "" << QStringList{};
        // # is a typing key but neither a letter nor a digit. It logs an error and starts no
        // observation, which is why the count stays empty.
        QTest::newRow("typing key without letter or digit")
            << QStringList{"#"} << ""
            << "" << QStringList{"error in processKey: not a hotkey or letter/number, #"};
        // A typing key with a longer name types its whole name.
        QTest::newRow("two-character key name with a letter") << QStringList{"F4"} << "F4"
                                                              << "1" << QStringList{};
        // Without ": " the action is not read as a species assignment. Its whole text is typed and
        // upper-cased.
        QTest::newRow("species action without the blank takes the whole string")
            << QStringList{"F5"} << "SPECIES:NOFU"
            << "1" << QStringList{};
        // A key named by one letter is a letter after a code; other names never are.
        QTest::newRow("second species hotkey named otherwise replaces the code")
            << QStringList{"M", "Ctrl+2"} << "BLKI"
            << "1" << QStringList{};
        QTest::newRow("a letter after a species key named otherwise starts a new code")
            << QStringList{"Ctrl+2", "A", "B"} << "AB"
            << "1" << QStringList{};
        // M after a code named by another key is taken as a letter and not as its NOFU action.
        QTest::newRow("a one-letter species key after one named otherwise starts a new code")
            << QStringList{"Ctrl+2", "M"} << "M"
            << "1" << QStringList{};
        // Backspace erases the code of whichever species key replaced the previous one.
        QTest::newRow("backspace after a replacing species key empties the code")
            << QStringList{"M", "Ctrl+2", "Backspace"} << ""
            << "1" << QStringList{};
    }

    void keySequences()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, species);
        QFETCH(QString, count);
        QFETCH(QStringList, errors);

        EngineFixture f(testHotkeys);
        // Only NF maps here, which the expansion rows depend on.
        f.write("speciesCodeMap", R"({"NF": "NOFU"})");
        f.configuration.loadSpeciesFiles();
        for (const QString& error : errors) {
            f.guard.expectError(error);
        }
        f.press(keys);
        QCOMPARE(f.userFields.species(), species);
        QCOMPARE(f.userFields.count(), count);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void listValuedKeySetsBothFields()
    {
        EngineFixture f(testHotkeys);
        f.press({"F1"});
        QCOMPARE(f.userFields.primaryBehavior(), QString("Sitting"));
        QCOMPARE(f.userFields.bin(), QString("2"));
        // F2 names a bin entry that does not exist, and F9 has no ": ". Neither changes the values
        // F1 set.
        f.press({"F2", "F9"}); // no such entry; a value without ": "
        QCOMPARE(f.userFields.bin(), QString("2"));
        QCOMPARE(f.userFields.primaryBehavior(), QString("Sitting"));
    }

    void commandsAndFocus()
    {
        EngineFixture f(testHotkeys);
        QSignalSpy focus(&f.engine, &HotkeyEngine::focusRequested);
        f.press({"F3"});
        // An unknown action is only logged at DEBUG level, and no error is raised.
        QVERIFY(f.guard.messages("DEBUG").contains("unmatched hotkey F3"));
        f.press({"F6"});
        QCOMPARE(f.surveyFields.onOffTransect(), QString("ON"));
        f.press({"F6"});
        QCOMPARE(f.surveyFields.onOffTransect(), QString("OFF"));
        // The inshore/offshore toggle cycles through three states, and the third press returns it
        // to empty.
        f.press({"F7", "F7"});
        QCOMPARE(f.userFields.obsSideIO(), QString("Offshore"));
        f.press({"F7"});
        QCOMPARE(f.userFields.obsSideIO(), QString());
        f.press({"F8"});
        QVERIFY(f.userFields.flockChecked());
        f.press({"F10"});
        QCOMPARE(focus.count(), 1);
        // The focus request names the count input control.
        QCOMPARE(focus.first().first().toString(), QString("countInput"));
        // F11 clears both the code M typed and the engine's memory of the last key.
        f.press({"M", "F11"});
        QCOMPARE(f.userFields.species(), QString());
        QCOMPARE(f.engine.lastShortcutKey(), QString());
    }

    // Values keyed without a species: Return stores nothing, keeps them and says why; an
    // empty form stores nothing silently.
    void submitWithoutSpeciesOrCommentsStoresNothing()
    {
        EngineFixture f(testHotkeys);
        // Return on an empty form must not warn.
        f.press({"Return"});
        QCOMPARE(f.guard.messages("WARNING"), QStringList());
        // F1 adds a behaviour and bin 2, but there is no species, so nothing can be stored.
        f.press({"3", "F1", "Return"});
        QVERIFY(f.rows().isEmpty());
        QCOMPARE(f.engine.shortcutField(), QString("species"));
        QVERIFY(f.session.acquisitionMode());
        QCOMPARE(f.userFields.count(), QString("3")); // not cleared
        QCOMPARE(f.userFields.bin(), QString("2"));
        QCOMPARE(f.guard.messages("WARNING"),
                 QStringList({ObservationLifecycle::noSpeciesWarning()}));
        // The log's current message level shows the warning as the latest message.
        QCOMPARE(f.log.messageLevel(), QString("WARNING"));
        // The species typed then, the same Return stores the whole observation.
        f.press({"N", "F", "Return"});
        QCOMPARE(f.rows().size(), 1);
        QCOMPARE(f.rows().first().value("species").toString(), QString("NOFU"));
        QCOMPARE(f.rows().first().value("count").toString(), QString("3"));
        QCOMPARE(f.rows().first().value("bin").toString(), QString("2"));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // Letter keys with Shift (or Caps Lock, which sends the upper-case letter to the same
    // key) type as without it: the species field and its codes are upper case whatever the
    // keys; a table that names a shifted key keeps it for its own action.
    void lettersTypeWhateverTheirCase_data()
    {
        QTest::addColumn<QByteArray>("hotkeys");
        QTest::addColumn<QByteArray>("codeMap");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("species");
        // The table names the plain letters, and Shift+B is bound to an action of its own.
        const QByteArray upper = R"({"N": "", "F": "", "A": "", "M": "species: NOFU",
                                     "Shift+B": "species: BLKI", "Return": "submit"})";
        // Lower-case names must still match the letters that are typed, with or without Shift.
        const QByteArray lower = R"({"n": "", "f": "", "Return": "submit"})";
        QTest::newRow("Shift with each letter") << upper << QByteArray(R"({"NF": "NOFU"})")
                                                << QStringList{"Shift+N", "Shift+F"} << "NOFU";
        QTest::newRow("Shift with a species hotkey, then a letter")
            << upper << QByteArray(R"({"MA": "MAMU"})") << QStringList{"Shift+M", "Shift+A"}
            << "MAMU";
        QTest::newRow("lower-case key names, Shift or not")
            << lower << QByteArray(R"({"NF": "NOFU"})") << QStringList{"Shift+N", "f"} << "NOFU";
        QTest::newRow("a shifted key of the table keeps its own action")
            << upper << QByteArray(R"({"NF": "NOFU"})") << QStringList{"Shift+B"} << "BLKI";
    }

    void lettersTypeWhateverTheirCase()
    {
        QFETCH(QByteArray, hotkeys);
        QFETCH(QByteArray, codeMap);
        QFETCH(QStringList, keys);
        QFETCH(QString, species);
        EngineFixture f(hotkeys);
        f.write("speciesCodeMap", codeMap);
        // The first code the map expands to becomes the only entry of the validation list, so
        // Return accepts the typed species.
        const QString code = QJsonDocument::fromJson(codeMap).object().begin().value().toString();
        f.write("speciesValidationList", QJsonDocument(QJsonArray({code})).toJson());
        f.configuration.loadSpeciesFiles();
        for (const QString& key : keys) {
            // Each key pressed must be among the registered shortcuts, including the Shift forms
            // that are added automatically.
            QVERIFY2(f.configuration.shortcutKeys().contains(key), qPrintable(key));
        }
        f.press(keys);
        QCOMPARE(f.userFields.species(), species);
        f.press({"Return"});
        QCOMPARE(f.rows().size(), 1);
        // The stored species is the upper-case code whatever the case of the keys.
        QCOMPARE(f.rows().first().value("species").toString(), species);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    // Reviewing recorded data: keys start and store nothing, and say why once.
    void editModeKeysStoreNothing()
    {
        EngineFixture f(testHotkeys);
        f.session.startEditMode();
        // Six storing and typing keys are pressed, yet only one warning results.
        f.press({"Ctrl+2", "3", "Return", "M", "A", "Return"});
        QVERIFY(f.rows().isEmpty());
        QCOMPARE(f.userFields.species(), QString());
        // An empty date shows that no observation was ever started.
        QCOMPARE(f.userFields.date(), QString()); // no observation was started
        // Edit mode has turned acquisition off, and these keys do not turn it back on.
        QVERIFY(!f.session.acquisitionMode());
        QCOMPARE(f.guard.messages("WARNING"), QStringList({HotkeyEngine::editModeWarning()}));
        QCOMPARE(f.log.messageText(), HotkeyEngine::editModeWarning());
        // Moving the focus still works.
        QSignalSpy focus(&f.engine, &HotkeyEngine::focusRequested);
        f.press({"F10"});
        QCOMPARE(focus.count(), 1);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void behaviourSelectorMustBeKnown()
    {
        EngineFixture f(testHotkeys);
        // Any selector other than the known ones is refused.
        f.engine.setBehavior("Sitting", "tertiary");
        // The refusal is logged at INFO level, not as an error, so the guard stays clean.
        QCOMPARE(f.guard.messages("INFO"),
                 QStringList({"invalid behavior config! Please check the config file."}));
    }
};

QTEST_GUILESS_MAIN(TestHotkeyEngine)
#include "tst_HotkeyEngine.moc"
