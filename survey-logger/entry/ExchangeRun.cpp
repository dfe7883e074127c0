/*
 * Base of the data exchanges: forwards the background task's running and progress signals, keeps
 * the result text, and logs failures under the action's name.
 */
#include "ExchangeRun.h"

#include "store/DatabaseFileCheck.h"
#include "store/DiagnosticLog.h"

ExchangeRun::ExchangeRun(DiagnosticLog& log, QString action, QObject* parent)
    : QObject(parent), m_log(log), m_action(std::move(action))
{
    connect(&m_task, &BackgroundTask::runningChanged, this, &ExchangeRun::runningChanged);
    connect(&m_task, &BackgroundTask::progressChanged, this, &ExchangeRun::progressChanged);
}

void ExchangeRun::setResult(const QString& text)
{
    m_resultText = text;
    emit resultTextChanged();
}

bool ExchangeRun::fail(const QString& message, const QString& level)
{
    // With action "exportEsas" and message "x", the log line reads "error in exportEsas: x", and
    // the message alone becomes the result text.
    m_log.logger(level, QStringLiteral("error in %1: %2").arg(m_action, message));
    setResult(message);
    return false;
}

bool ExchangeRun::refusesToRead(const QString& databaseFile)
{
    const QString refusal = DatabaseFileCheck::refusalToRead(databaseFile);
    if (!refusal.isEmpty()) {
        fail(refusal);
    }
    // True means the database is refused, with the reason already logged and shown.
    return !refusal.isEmpty();
}
