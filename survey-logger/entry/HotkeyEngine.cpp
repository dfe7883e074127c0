#include "HotkeyEngine.h"

#include "shell/DiagnosticLog.h"

HotkeyEngine::HotkeyEngine(DiagnosticLog& log, QObject* parent) : QObject(parent), m_log(log) {}

void HotkeyEngine::processKey(const QString& key)
{
    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("processKey: ") + key);
}

void HotkeyEngine::setHotkeyMode()
{
    emit hotkeyModeRequested();
}
