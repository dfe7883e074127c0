#pragma once

#include <QObject>
#include <QString>

// Whether the browser's tile service answers: the latest tile request either reached the
// service (whatever its status) or could not, and then the message says which service
// and why ("Connection refused", "Host ... not found", no answer in time). Tile answers
// arrive on the engine's image-loading threads; they report here by queued calls, so the
// state lives on the GUI thread. Published to the views as "tileServiceStatus".
class TileServiceStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool reachable READ reachable NOTIFY reachableChanged)
    Q_PROPERTY(QString message READ message NOTIFY reachableChanged)

public:
    using QObject::QObject;

    bool reachable() const { return m_message.isEmpty(); }
    // Empty while the service answers.
    QString message() const { return m_message; }

    // Safe from any thread.
    void reportAnswered();
    void reportUnreachable(const QString& host, const QString& reason);

signals:
    void reachableChanged();

private:
    void setMessage(const QString& message);

    QString m_message;
};
