#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class DiagnosticLog;
class EntryConfiguration;
class EntrySession;
class ObservationForm;
class ObservationLifecycle;
class SpeciesValidator;
class SurveyForm;

// Turns hotkey presses into entries of the main forms: typed letters build the
// species code, digits the count, function-style keys pick list values, toggle
// flags, move the focus, submit, clear or copy. What each key does comes from the
// hotkey file.
class HotkeyEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString shortcutField READ shortcutField NOTIFY stateChanged)
    Q_PROPERTY(QString lastShortcutKey READ lastShortcutKey NOTIFY stateChanged)

public:
    struct Parts
    {
        EntryConfiguration& configuration;
        EntrySession& session;
        ObservationForm& userFields;
        SurveyForm& surveyFields;
        SpeciesValidator& validator;
        ObservationLifecycle& lifecycle;
        DiagnosticLog& log;
    };

    explicit HotkeyEngine(const Parts& parts, QObject* parent = nullptr);

    QString shortcutField() const { return m_shortcutField; }
    QString lastShortcutKey() const { return m_lastShortcutKey; }

    // A key of the table was pressed (or Shift with one of its letter keys).
    Q_INVOKABLE void processKey(const QString& pressed);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void del();
    // Gives the keyboard back to the hotkeys: no entry field keeps the focus.
    Q_INVOKABLE void setHotkeyMode();

    Q_INVOKABLE void setBehavior(const QString& behavior, const QString& selector);
    Q_INVOKABLE void setBin(const QString& bin);
    Q_INVOKABLE void setUserSelectOne(const QString& value);
    Q_INVOKABLE void setUserSelectTwo(const QString& value);
    Q_INVOKABLE void setSex(const QString& sex);
    Q_INVOKABLE void setAge(const QString& age);
    Q_INVOKABLE void setPlumage(const QString& plumage);

    // The action name of an action string: its leading run up to a space or colon.
    static QString actionName(const QString& action);
    // The value of a field action: the text after the first ": " that follows a
    // non-space character, or the whole string when there is none.
    static QString actionValue(const QString& action);
    static bool isTypingAction(const QString& action);
    // Shown for a key refused while the last observation could not be stored.
    static QString unsavedObservationWarning()
    {
        return QStringLiteral("the last observation is NOT saved: submit it again or clear it");
    }

    // Shown, once, for the first key refused in Edit Mode.
    static QString editModeWarning()
    {
        return QStringLiteral("Edit Mode: keys do not start observations; restart in "
                              "Acquisition Mode to key sightings");
    }

signals:
    void stateChanged();
    void hotkeyModeRequested();
    // A focus command: the main window moves the keyboard focus to that field.
    void focusRequested(const QString& field);

private:
    // Whether the actions leave an observation that failed to store as it is: submit,
    // clear, quit and focus moves.
    static bool keepsTheUnsavedObservation(const QStringList& actions);
    // Whether the actions leave every observation alone: quit and focus moves.
    static bool touchesNoObservation(const QStringList& actions);
    // In Edit Mode a key that could start or store an observation is refused.
    bool refusedInEditMode(const QStringList& actions);
    void carryOut(const QString& key, const QString& action);
    void type(const QString& key);
    static bool isOneLetter(const QString& keyName);
    void speciesHotkey(const QString& key, const QString& code);
    void applyLetter(const QString& letter, bool fromSpeciesHotkey);
    bool runCommand(const QString& name);
    bool runFieldAction(const QString& name, const QString& value);
    void selectListed(const char* field, const QString& value);
    void setShortcutField(const QString& field);
    void setLastShortcutKey(const QString& key);
    void debug(const QString& message);

    Parts m_parts;
    QString m_shortcutField = QStringLiteral("species");
    QString m_lastShortcutKey;
    bool m_editModeWarned = false;
};
