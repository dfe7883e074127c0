/*
 * Turns each pressed key into edits of the main forms. processKey is the entry point. It ignores
 * keys while an edit dialog is open and maps the key through the hotkey table. It refuses the key
 * in Edit Mode, or after a failed store, unless the key's actions leave observations alone. Each
 * remaining action either types the key (letters into the species code, digits into the count) or
 * is carried out by name: species hotkey, command, field action or focus move. Two pieces of
 * shared state steer later keys: m_shortcutField, the field Backspace and Delete act on, and
 * m_lastShortcutKey, the species hotkey whose code is still whole.
 */
#include "HotkeyEngine.h"

#include "EntryConfiguration.h"
#include "EntrySession.h"
#include "ObservationForm.h"
#include "ObservationLifecycle.h"
#include "SpeciesValidator.h"
#include "store/DiagnosticLog.h"
#include "SurveyForm.h"

#include <algorithm>
#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace {

// Focus commands and the field of the main forms each one moves to.
const QHash<QString, QString>& focusTargets()
{
    // Built once on first use. carryOut and both refusal filters look names up here, so a focus
    // command added to this table is at once allowed after a failed store and in Edit Mode.
    static const QHash<QString, QString> targets = {{"observerFocus", "portObserverInput"},
                                                    {"conditionFocus", "portConditionInput"},
                                                    {"beaufortFocus", "beaufortInput"},
                                                    {"vesselFocus", "vesselInput"},
                                                    {"transectFocus", "transectInput"},
                                                    {"cloudCoverFocus", "cloudCoverInput"},
                                                    {"weatherFocus", "weatherInput"},
                                                    {"iceTypeFocus", "iceTypeInput"},
                                                    {"tripIdFocus", "tripIdInput"},
                                                    {"speciesFocus", "speciesInput"},
                                                    {"countFocus", "countInput"},
                                                    {"binFocus", "binInput"},
                                                    {"angleFocus", "angleInput"},
                                                    {"distanceFocus", "distanceInput"},
                                                    {"userSelectOneFocus", "userSelectOneInput"},
                                                    {"userSelectTwoFocus", "userSelectTwoInput"},
                                                    {"userTextFocus", "userTextInput"},
                                                    {"userNumericFocus", "userNumericInput"},
                                                    {"plumageFocus", "plumageInput"},
                                                    {"commentsFocus", "commentsInput"},
                                                    {"flockIdFocus", "flockIdInput"},
                                                    {"ageFocus", "ageInput"},
                                                    {"sexFocus", "sexInput"}};
    return targets;
}

} // namespace

HotkeyEngine::HotkeyEngine(const Parts& parts, QObject* parent) : QObject(parent), m_parts(parts) {}

bool HotkeyEngine::isTypingAction(const QString& action)
{
    // An empty action, or one starting with a space or colon, has no name before its separator, so
    // the key types itself. For example, ": x" is typing and "submit" is not.
    return action.isEmpty() || action.startsWith(QLatin1Char(' ')) ||
           action.startsWith(QLatin1Char(':'));
}

QString HotkeyEngine::actionName(const QString& action)
{
    // The pattern may match zero characters, so the match always succeeds. "bin: 3" gives "bin",
    // while " x" gives an empty name.
    static const QRegularExpression leading(QStringLiteral("^[^ :]*"));
    return leading.match(action).captured(0);
}

QString HotkeyEngine::actionValue(const QString& action)
{
    // A non-space must come right before the colon. "bin: 3" matches "n: " and yields "3", while
    // "bin:3" has no match and is returned whole.
    static const QRegularExpression separator(QStringLiteral("\\S: "));
    const QRegularExpressionMatch match = separator.match(action);
    return match.hasMatch() ? action.mid(match.capturedEnd()) : action;
}

void HotkeyEngine::debug(const QString& message)
{
    m_parts.log.logger(QStringLiteral("DEBUG"), message);
}

bool HotkeyEngine::keepsTheUnsavedObservation(const QStringList& actions)
{
    static const QStringList allowed = {QStringLiteral("submit"), QStringLiteral("clear"),
                                        QStringLiteral("quit")};
    // Any typing action fails this test, so a key that would type a letter or digit is refused
    // after a failed store. An empty action list passes, since all_of holds on no elements.
    return std::all_of(actions.begin(), actions.end(), [](const QString& action) {
        const QString name = actionName(action);
        return !isTypingAction(action) && (allowed.contains(name) || focusTargets().contains(name));
    });
}

bool HotkeyEngine::touchesNoObservation(const QStringList& actions)
{
    // This is narrower than keepsTheUnsavedObservation: submit and clear are left out, so in Edit
    // Mode only quit and focus moves get through. An empty list passes here too.
    return std::all_of(actions.begin(), actions.end(), [](const QString& action) {
        const QString name = actionName(action);
        return !isTypingAction(action) &&
               (name == QLatin1String("quit") || focusTargets().contains(name));
    });
}

bool HotkeyEngine::refusedInEditMode(const QStringList& actions)
{
    // Outside Edit Mode nothing is refused here, and processKey goes on to the failed-store rule.
    if (!m_parts.session.editMode() || touchesNoObservation(actions)) {
        return false;
    }
    // Said once: a warning on every key would drown the status line.
    if (!m_editModeWarned) {
        // Nothing in the class clears this flag, so every later refused key returns without a
        // word.
        m_editModeWarned = true;
        m_parts.log.logger(QStringLiteral("WARNING"), editModeWarning());
    }
    return true;
}

void HotkeyEngine::processKey(const QString& pressed)
{
    // This is checked before the table lookup, so no key, quit included, acts while the dialog is
    // open.
    if (m_parts.session.isEditing()) {
        return; // the keys belong to the open edit dialog
    }
    // Shift+M (or M with Caps Lock) is the M key of the table.
    const QString key = m_parts.configuration.hotkeys().keyFor(pressed);
    // Both refusal checks look at all of a key's actions together, so one disallowed action
    // refuses the whole key.
    const QStringList actions = m_parts.configuration.hotkeys().actionsFor(key);
    if (refusedInEditMode(actions)) {
        return; // reviewing recorded data: no position is being received
    }
    // After a failed store only submit, clear, quit and focus moves pass. Unlike the Edit Mode
    // warning, this one is logged on every refused key.
    if (m_parts.lifecycle.saveFailed() && !keepsTheUnsavedObservation(actions)) {
        // Nothing is typed over or into an observation that is not stored yet.
        m_parts.log.logger(QStringLiteral("WARNING"), unsavedObservationWarning());
        return;
    }
    // Actions run in table order. A typing action types the key itself, not the action text.
    for (const QString& action : actions) {
        if (isTypingAction(action)) {
            type(key);
        } else {
            carryOut(key, action);
        }
    }
}

void HotkeyEngine::carryOut(const QString& key, const QString& action)
{
    const QString name = actionName(action);
    // Backspace and Delete must see the code as typed, and copyLastObs is left alone, so those
    // skip the expansion. Every other action validates first, so a submit stores the expanded
    // code.
    if (key != QLatin1String("Backspace") && key != QLatin1String("Delete") &&
        name != QLatin1String("copyLastObs")) {
        // An abbreviation typed before is expanded before the key's own effect.
        m_parts.validator.validateSpeciesCode();
    }
    if (name == QLatin1String("species")) {
        speciesHotkey(key, actionValue(action));
        return;
    }
    // runCommand is tried before runFieldAction, and each returns false for a name it does not
    // know. A name handled by neither falls through to the focus moves and then to the debug line.
    if (runCommand(name) || runFieldAction(name, actionValue(action))) {
        return;
    }
    if (focusTargets().contains(name)) {
        emit focusRequested(focusTargets().value(name));
        return;
    }
    debug(QStringLiteral("unmatched hotkey ") + key);
}

void HotkeyEngine::type(const QString& key)
{
    static const QRegularExpression letter(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    ObservationForm& form = m_parts.userFields;
    // Letters are tested first, so a key name holding both a letter and a digit is handled as a
    // letter.
    if (key.contains(letter)) {
        // A typed letter makes species the shortcut field and starts an empty count at 1. For
        // example, "c" on an empty form with no species hotkey pending gives species "C" and count
        // "1" before validation.
        applyLetter(key.toUpper(), false);
        setShortcutField(QStringLiteral("species"));
        m_parts.lifecycle.setLatLonTsShortcut();
        m_parts.validator.validateSpeciesCode();
        if (form.count().isEmpty()) {
            form.setCount(QStringLiteral("1"));
        }
    } else if (key.contains(digit)) {
        m_parts.validator.validateSpeciesCode();
        // The first digit after a species entry replaces the count, such as the automatic 1,
        // instead of appending to it. With count "1", typing 2 then 5 gives "2", then "25".
        if (m_shortcutField == QLatin1String("species")) {
            form.setCount(QString());
        }
        form.setCount(form.count() + key);
        setShortcutField(QStringLiteral("count"));
    } else {
        m_parts.log.logger(QStringLiteral("ERROR"),
                           QStringLiteral("error in processKey: not a hotkey or letter/number, ") +
                               key);
    }
}

void HotkeyEngine::applyLetter(const QString& letter, bool fromSpeciesHotkey)
{
    ObservationForm& form = m_parts.userFields;
    const QString code = form.species();
    if (!m_lastShortcutKey.isEmpty()) {
        // A one-letter key that filled a whole code becomes the first letter of an
        // abbreviation; after a key named otherwise ("Ctrl+1") the letter starts a new code.
        form.setSpecies(isOneLetter(m_lastShortcutKey) ? m_lastShortcutKey.toUpper() + letter
                                                       : letter);
        // Cleared so the next letter appends. After key "c" filled a code, "o" gives "CO" and "m"
        // then gives "COM".
        setLastShortcutKey(QString());
        return;
    }
    // While the session's mappingTriggered flag is set and the code has four letters, a letter
    // equal to the code's third or fourth letter is dropped: "ABCD" with "C" or "D" stays "ABCD".
    // A skipped letter leaves the flag set, and any other letter appends and clears it.
    if (m_parts.session.mappingTriggered() && code.size() == 4) {
        if (letter == code.mid(2, 1) || letter == code.mid(3, 1)) {
            if (fromSpeciesHotkey) {
                debug(QStringLiteral("Skipping redundant char ") + letter +
                      QStringLiteral(" after mapping"));
            }
            return;
        }
    }
    form.setSpecies(code + letter);
    m_parts.session.setMappingTriggered(false);
}

bool HotkeyEngine::isOneLetter(const QString& keyName)
{
    // True for "c" or "C", false for "Ctrl+1" or "F2". QChar::isLetter also accepts non-Latin
    // letters.
    return keyName.size() == 1 && keyName.at(0).isLetter();
}

void HotkeyEngine::speciesHotkey(const QString& key, const QString& code)
{
    ObservationForm& form = m_parts.userFields;
    // On an empty species the hotkey's code is filled whole and remembered by key, so a following
    // one-letter key or Backspace treats it as a unit. On a non-empty code, a one-letter species
    // key types its own letter instead of its code.
    if (form.species().isEmpty()) {
        form.setSpecies(code);
        if (form.count().isEmpty()) {
            form.setCount(QStringLiteral("1"));
        }
        setLastShortcutKey(key);
        form.setSpeciesColor(QStringLiteral("lightgreen"));
    } else if (isOneLetter(key)) {
        applyLetter(key.toUpper(), true);
    } else {
        // A second species key named otherwise replaces the code with its own.
        form.setSpecies(code);
        setLastShortcutKey(key);
        form.setSpeciesColor(QStringLiteral("lightgreen"));
    }
    // Whichever branch ran, the lifecycle's shortcut is set and species becomes the Backspace and
    // Delete target. Validation runs last so that it sees the final text.
    m_parts.lifecycle.setLatLonTsShortcut();
    setShortcutField(QStringLiteral("species"));
    m_parts.validator.validateSpeciesCode();
}

bool HotkeyEngine::runCommand(const QString& name)
{
    ObservationForm& form = m_parts.userFields;
    if (name == QLatin1String("submit")) {
        debug(QStringLiteral("submitObs from hot key"));
        const bool stored = m_parts.lifecycle.submitObs();
        setShortcutField(QStringLiteral("species"));
        setLastShortcutKey(QString());
        // The code turns pink when stored and red when not. The shortcut state is reset either
        // way.
        form.setSpeciesColor(stored ? QStringLiteral("pink") : QStringLiteral("red"));
    } else if (name == QLatin1String("clear")) {
        m_parts.lifecycle.clearObs();
        setShortcutField(QStringLiteral("species"));
        setLastShortcutKey(QString());
    } else if (name == QLatin1String("quit")) {
        QCoreApplication::quit();
    } else if (name == QLatin1String("backspace")) {
        backspace();
    } else if (name == QLatin1String("delete")) {
        del();
    } else if (name == QLatin1String("transectToggle")) {
        SurveyForm& survey = m_parts.surveyFields;
        const ChoiceListModel* list =
            m_parts.configuration.listFor(QStringLiteral("onOffTransect"));
        // Flips between the first two entries of the onOffTransect list, so that list needs at
        // least two entries. Any other value, empty included, becomes the first entry.
        survey.setOnOffTransect(survey.onOffTransect() == list->textAt(0) ? list->textAt(1)
                                                                          : list->textAt(0));
    } else if (name == QLatin1String("obsSideIOToggle")) {
        // Cycles Inshore to Offshore to empty and back to Inshore. Any other value also becomes
        // Inshore.
        form.setObsSideIO(form.obsSideIO() == QLatin1String("Inshore") ? QStringLiteral("Offshore")
                          : form.obsSideIO() == QLatin1String("Offshore")
                              ? QString()
                              : QStringLiteral("Inshore"));
    } else if (name == QLatin1String("obsSidePSToggle")) {
        // Cycles Port to Starboard to empty and back to Port. Any other value also becomes Port.
        form.setObsSidePS(form.obsSidePS() == QLatin1String("Port") ? QStringLiteral("Starboard")
                          : form.obsSidePS() == QLatin1String("Starboard")
                              ? QString()
                              : QStringLiteral("Port"));
    } else if (name == QLatin1String("flockToggle")) {
        form.setFlockChecked(!form.flockChecked());
    } else if (name == QLatin1String("copyLastObs")) {
        m_parts.lifecycle.copyLastObs();
    } else {
        return false;
    }
    return true;
}

bool HotkeyEngine::runFieldAction(const QString& name, const QString& value)
{
    // The value after ": " reaches the field only if the configuration offers it. "sex: F" sets
    // sex to F when F is listed and otherwise changes nothing. The pending species key is cleared
    // either way.
    if (name == QLatin1String("primaryBehavior")) {
        setBehavior(value, QStringLiteral("primary"));
    } else if (name == QLatin1String("secondaryBehavior")) {
        setBehavior(value, QStringLiteral("secondary"));
    } else if (name == QLatin1String("bin")) {
        setBin(value);
    } else if (name == QLatin1String("userSelectOne")) {
        setUserSelectOne(value);
    } else if (name == QLatin1String("userSelectTwo")) {
        setUserSelectTwo(value);
    } else if (name == QLatin1String("sex")) {
        setSex(value);
    } else if (name == QLatin1String("age")) {
        setAge(value);
    } else if (name == QLatin1String("plumage")) {
        setPlumage(value);
    } else {
        return false;
    }
    setLastShortcutKey(QString());
    return true;
}

void HotkeyEngine::selectListed(const char* field, const QString& value)
{
    // The same name serves as the configuration's list name and the form's property name, so both
    // must be spelled alike.
    if (m_parts.configuration.offers(QString::fromLatin1(field), value)) {
        m_parts.userFields.setProperty(field, value);
    }
}

void HotkeyEngine::setBehavior(const QString& behavior, const QString& selector)
{
    // Any selector other than primary or secondary only logs. runFieldAction passes only those
    // two.
    if (selector == QLatin1String("primary")) {
        selectListed("primaryBehavior", behavior);
    } else if (selector == QLatin1String("secondary")) {
        selectListed("secondaryBehavior", behavior);
    } else {
        m_parts.log.logger(
            QStringLiteral("INFO"),
            QStringLiteral("invalid behavior config! Please check the config file."));
    }
}

void HotkeyEngine::setBin(const QString& bin)
{
    selectListed("bin", bin);
}

void HotkeyEngine::setUserSelectOne(const QString& value)
{
    selectListed("userSelectOne", value);
}

void HotkeyEngine::setUserSelectTwo(const QString& value)
{
    selectListed("userSelectTwo", value);
}

void HotkeyEngine::setSex(const QString& sex)
{
    selectListed("sex", sex);
}

void HotkeyEngine::setAge(const QString& age)
{
    selectListed("age", age);
}

void HotkeyEngine::setPlumage(const QString& plumage)
{
    selectListed("plumage", plumage);
}

void HotkeyEngine::backspace()
{
    ObservationForm& form = m_parts.userFields;
    // Acts on whichever field the last key made current. With a species hotkey pending the whole
    // code goes, otherwise one letter: "COM" becomes "CO". Since chopped is given at most the
    // text's size, an empty field stays empty.
    if (m_shortcutField == QLatin1String("species")) {
        if (!m_lastShortcutKey.isEmpty()) {
            form.setSpecies(QString()); // a code filled by a species hotkey goes whole
            setLastShortcutKey(QString());
        } else {
            form.setSpecies(form.species().chopped(qMin<qsizetype>(1, form.species().size())));
        }
    } else if (m_shortcutField == QLatin1String("count")) {
        form.setCount(form.count().chopped(qMin<qsizetype>(1, form.count().size())));
    } else {
        debug(QStringLiteral("pointless backspace"));
    }
}

void HotkeyEngine::del()
{
    // Empties the current shortcut field but leaves lastShortcutKey as it is. The pink matches the
    // colour a stored observation gives, and another field is left without a debug line.
    ObservationForm& form = m_parts.userFields;
    if (m_shortcutField == QLatin1String("species")) {
        form.setSpecies(QString());
        form.setSpeciesColor(QStringLiteral("pink"));
    } else if (m_shortcutField == QLatin1String("count")) {
        form.setCount(QString());
    }
}

void HotkeyEngine::setHotkeyMode()
{
    debug(QStringLiteral("in setHotkeyMode"));
    // Only logs and emits. Moving the focus is left to whatever handles hotkeyModeRequested.
    emit hotkeyModeRequested();
}

void HotkeyEngine::setShortcutField(const QString& field)
{
    // Emits only on a real change. Both properties share stateChanged, so a listener rereads both.
    if (field != m_shortcutField) {
        m_shortcutField = field;
        emit stateChanged();
    }
}

void HotkeyEngine::setLastShortcutKey(const QString& key)
{
    if (key != m_lastShortcutKey) {
        m_lastShortcutKey = key;
        emit stateChanged();
    }
}
