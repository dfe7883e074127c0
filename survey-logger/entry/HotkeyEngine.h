#pragma once

#include <QObject>
#include <QString>

class DiagnosticLog;

// Turns hotkey presses into form entries. For now it records each key it receives.
class HotkeyEngine : public QObject
{
    Q_OBJECT

public:
    explicit HotkeyEngine(DiagnosticLog& log, QObject* parent = nullptr);

    Q_INVOKABLE void processKey(const QString& key);
    // Gives the keyboard back to the hotkeys: no text field keeps the focus.
    Q_INVOKABLE void setHotkeyMode();

signals:
    void hotkeyModeRequested();

private:
    DiagnosticLog& m_log;
};
