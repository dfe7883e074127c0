/*
 * Keeps one message, empty while the service answers; reports from any thread are queued onto this
 * object's thread before the message changes.
 */
#include "TileServiceStatus.h"

#include <QMetaObject>

void TileServiceStatus::reportAnswered()
{
    QMetaObject::invokeMethod(
        this, [this] { setMessage(QString()); }, Qt::QueuedConnection);
}

void TileServiceStatus::reportUnreachable(const QString& host, const QString& reason)
{
    const QString message =
        QStringLiteral("The tile service %1 cannot be reached: %2. The map stays empty until "
                       "it answers; check the network connection.")
            .arg(host, reason);
    QMetaObject::invokeMethod(
        this, [this, message] { setMessage(message); }, Qt::QueuedConnection);
}

void TileServiceStatus::setMessage(const QString& message)
{
    // An unchanged message emits nothing, so a run of answered tiles does not notify the views
    // again.
    if (message == m_message) {
        return;
    }
    m_message = message;
    emit reachableChanged();
}
