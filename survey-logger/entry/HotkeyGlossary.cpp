/*
 * Explains the hotkey table in words and checks it against the optional fields. describe builds an
 * action's phrase from lookups: plain commands and focus moves, then field actions with their
 * value, otherwise a note that the name is unknown. lines folds one-character letter and digit
 * keys that only type into two summary lines placed first, then writes every other key with its
 * actions joined by ", then ". hotkeysFillingHiddenFields uses the optional-fields keys of the
 * field-action and focus tables to report keys whose action fills, or whose focus lands on, a
 * field switched off.
 */
#include "HotkeyGlossary.h"

#include "HotkeyEngine.h"
#include "HotkeyTable.h"

#include <algorithm>
#include <QHash>

namespace {

// Commands and focus moves, by action name.
const QHash<QString, QString>& plainWords()
{
    // Holds the names of every engine command and focus move. Species and the list fields carry a
    // value and are phrased through fieldActions instead.
    static const QHash<QString, QString> words = {
        {"submit", "store the observation"},
        {"clear", "clear the form"},
        {"quit", "quit Pelagrin"},
        {"backspace", "erase the last letter or digit"},
        {"delete", "empty the species or the count"},
        {"transectToggle", "toggle on/off transect"},
        {"obsSideIOToggle", "toggle inshore/offshore"},
        {"obsSidePSToggle", "toggle port/starboard"},
        {"flockToggle", "toggle flock"},
        {"copyLastObs", "copy and store today's last observation again"},
        {"observerFocus", "go to the port observer field"},
        {"conditionFocus", "go to the port condition field"},
        {"beaufortFocus", "go to the Beaufort field"},
        {"vesselFocus", "go to the vessel field"},
        {"transectFocus", "go to the transect field"},
        {"cloudCoverFocus", "go to the cloud cover field"},
        {"weatherFocus", "go to the weather field"},
        {"iceTypeFocus", "go to the ice type field"},
        {"tripIdFocus", "go to the trip ID field"},
        {"speciesFocus", "go to the species field"},
        {"countFocus", "go to the count field"},
        {"binFocus", "go to the distance bin field"},
        {"angleFocus", "go to the angle field"},
        {"distanceFocus", "go to the distance field"},
        {"userSelectOneFocus", "go to the first user list"},
        {"userSelectTwoFocus", "go to the second user list"},
        {"userTextFocus", "go to the user text field"},
        {"userNumericFocus", "go to the user number field"},
        {"plumageFocus", "go to the plumage field"},
        {"commentsFocus", "go to the comments field"},
        {"flockIdFocus", "go to the flock ID field"},
        {"ageFocus", "go to the age field"},
        {"sexFocus", "go to the sex field"},
    };
    return words;
}

struct FieldAction
{
    // Joined to the value by one space.
    const char* words;  // put before the value
    const char* option; // optional-fields key of the field it fills; empty: always shown
};

// Actions that fill a field (with a value, or by toggling it), by action name.
const QHash<QString, FieldAction>& fieldActions()
{
    // The toggles are here only for filledField, which reports the field each one changes.
    // describe finds them in plainWords first, so their empty words are never shown.
    static const QHash<QString, FieldAction> actions = {
        {"species", {"species", ""}},
        {"primaryBehavior", {"primary behaviour", "behavior_primary"}},
        {"secondaryBehavior", {"secondary behaviour", "behavior_secondary"}},
        {"bin", {"distance bin", "bin"}},
        {"userSelectOne", {"first user list", "user_select_1"}},
        {"userSelectTwo", {"second user list", "user_select_2"}},
        {"sex", {"sex", "sex"}},
        {"age", {"age", "age"}},
        {"plumage", {"plumage", "plumage"}},
        {"transectToggle", {"", "on_off_transect"}},
        {"obsSideIOToggle", {"", "obs_side_io"}},
        {"obsSidePSToggle", {"", "obs_side_ps"}},
        {"flockToggle", {"", "flock_id"}},
    };
    return actions;
}

// Focus moves, by action name: the optional-fields key of the field each goes to; empty
// for fields that are always shown.
const QHash<QString, QString>& focusFields()
{
    // A focus name missing here yields an empty key through value(), so it is never reported as
    // going to a hidden field.
    static const QHash<QString, QString> fields = {
        {"observerFocus", "port_observer"},
        {"conditionFocus", "port_condition"},
        {"beaufortFocus", "beaufort"},
        {"vesselFocus", "vessel"},
        {"transectFocus", "transect"},
        {"cloudCoverFocus", "cloud_cover"},
        {"weatherFocus", "weather"},
        {"iceTypeFocus", "ice_type"},
        {"tripIdFocus", "trip_id"},
        {"speciesFocus", ""},
        {"countFocus", ""},
        {"binFocus", "bin"},
        {"angleFocus", "angle"},
        {"distanceFocus", "distance"},
        {"userSelectOneFocus", "user_select_1"},
        {"userSelectTwoFocus", "user_select_2"},
        {"userTextFocus", "user_text"},
        {"userNumericFocus", "user_numeric"},
        {"plumageFocus", "plumage"},
        {"commentsFocus", "comments"},
        {"flockIdFocus", "flock_id"},
        {"ageFocus", "age"},
        {"sexFocus", "sex"},
    };
    return fields;
}

bool typesALetter(const HotkeyTable::Entry& entry)
{
    // Only a one-character key name counts, so "F1" or "Ctrl+1" does not, even though it holds a
    // letter or digit.
    return entry.key.size() == 1 && entry.key.at(0).isLetter();
}

bool typesADigit(const HotkeyTable::Entry& entry)
{
    return entry.key.size() == 1 && entry.key.at(0).isDigit();
}

bool isTypingKey(const HotkeyTable::Entry& entry)
{
    // A key with no actions is not a typing key, so it gets its own "does nothing" line in
    // lines().
    return !entry.actions.isEmpty() &&
           std::all_of(entry.actions.begin(), entry.actions.end(), HotkeyEngine::isTypingAction);
}

} // namespace

QString HotkeyGlossary::describe(const QString& action)
{
    // Typing actions are tested before the name lookups, since their names are empty.
    if (HotkeyEngine::isTypingAction(action)) {
        return QStringLiteral("type it");
    }
    const QString name = HotkeyEngine::actionName(action);
    if (plainWords().contains(name)) {
        return plainWords().value(name);
    }
    if (fieldActions().contains(name)) {
        // For example, "bin: 3" reads "distance bin 3".
        return QLatin1String(fieldActions().value(name).words) + QLatin1Char(' ') +
               HotkeyEngine::actionValue(action);
    }
    // Only the name is quoted, not the whole action with its value.
    return QStringLiteral("does nothing (\"%1\" is not an action Pelagrin knows)").arg(name);
}

QStringList HotkeyGlossary::lines(const HotkeyTable& table)
{
    bool letters = false;
    bool digits = false;
    QStringList others;
    for (const HotkeyTable::Entry& entry : table.entries()) {
        // Only keys whose every action types and whose name is one letter or digit are folded into
        // the summary lines. A letter key that also submits is listed on its own.
        if (isTypingKey(entry) && (typesALetter(entry) || typesADigit(entry))) {
            letters = letters || typesALetter(entry);
            digits = digits || typesADigit(entry);
            continue;
        }
        QStringList words;
        for (const QString& action : entry.actions) {
            words << describe(action);
        }
        // A key "F5" with actions "clear" and "speciesFocus" reads "F5: clear the form, then go to
        // the species field".
        others << entry.key + QStringLiteral(": ") +
                      (words.isEmpty() ? QStringLiteral("does nothing")
                                       : words.join(QStringLiteral(", then ")));
    }
    QStringList result;
    if (letters) {
        result << QStringLiteral("Letter keys: type the species code");
    }
    if (digits) {
        result << QStringLiteral("Digit keys: type the count");
    }
    // The summary lines come first whatever the table order, followed by the other keys in table
    // order.
    return result + others;
}

QString HotkeyGlossary::filledField(const QString& action)
{
    if (HotkeyEngine::isTypingAction(action)) {
        return {};
    }
    // Typing actions, species, and names missing from fieldActions give an empty key, which
    // hotkeysFillingHiddenFields skips.
    return QString::fromLatin1(
        fieldActions().value(HotkeyEngine::actionName(action), FieldAction{"", ""}).option);
}

QStringList HotkeyGlossary::hotkeysFillingHiddenFields(const HotkeyTable& table,
                                                       const QVariantMap& optionalFields)
{
    QStringList found;
    for (const HotkeyTable::Entry& entry : table.entries()) {
        for (const QString& action : entry.actions) {
            const QString field = filledField(action);
            // A key missing from optionalFields counts as hidden, since toBool of an absent value
            // is false. "sex: F" with sex off is reported as "<key> fills sex".
            if (!field.isEmpty() && !optionalFields.value(field).toBool()) {
                found << entry.key + QStringLiteral(" fills ") + field;
            }
            // Focus given to a hidden field: the keys the observer types next go nowhere
            // to be seen.
            const QString target = HotkeyEngine::isTypingAction(action)
                                       ? QString()
                                       : focusFields().value(HotkeyEngine::actionName(action));
            // The same rule applies: an absent key counts as hidden. "ageFocus" with age off gives
            // "<key> goes to age".
            if (!target.isEmpty() && !optionalFields.value(target).toBool()) {
                found << entry.key + QStringLiteral(" goes to ") + target;
            }
        }
    }
    return found;
}
