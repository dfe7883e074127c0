#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the lines written to Qt's debug output while it exists (and still
// passes them on to the previous handler).
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg);

    QtMessageHandler m_previous;
};
