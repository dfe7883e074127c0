#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Two linked pseudo-terminals made by socat: what is written to one end can be read
// from the other, like a serial cable with a device on its far end.
class PseudoTerminalPair
{
public:
    PseudoTerminalPair();
    ~PseudoTerminalPair();

    // Starts socat and waits until both ends exist.
    bool start();
    // The end the program under test opens, and the device's end.
    QString programEnd() const { return m_dir.filePath(QStringLiteral("program")); }
    QString deviceEnd() const { return m_dir.filePath(QStringLiteral("device")); }
    // Ends socat: both terminals go away, as when a receiver is unplugged.
    void unplug();

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};
