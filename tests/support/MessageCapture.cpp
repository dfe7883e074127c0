/*
 * Captures Qt's debug output into a list kept in this file's statics behind a mutex, so that the
 * static handler can reach it. Each captured line is then passed on to the handler that was
 * installed before.
 */
#include "MessageCapture.h"

#include <QMutex>

namespace {
QMutex mutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;
} // namespace

MessageCapture::MessageCapture()
{
    QMutexLocker lock(&mutex);
    captured.clear();
    m_previous = qInstallMessageHandler(&MessageCapture::handler);
    previousHandler = m_previous;
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    {
        QMutexLocker lock(&mutex);
        captured << msg;
    }
    if (previousHandler) {
        previousHandler(type, context, msg);
    }
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&mutex);
    return captured;
}

void MessageCapture::clear()
{
    QMutexLocker lock(&mutex);
    captured.clear();
}
