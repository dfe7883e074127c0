/*
 * Runs socat to join two pseudo-terminals, each reached through a symlink in the temporary
 * directory. It waits until both links exist, and it stops socat when unplugged or destroyed.
 */
#include "PseudoTerminalPair.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

PseudoTerminalPair::PseudoTerminalPair() = default;

PseudoTerminalPair::~PseudoTerminalPair()
{
    unplug();
}

bool PseudoTerminalPair::start()
{
    // With raw and echo=0, bytes pass through unchanged in both directions; link= makes socat
    // create a symlink at the given path to each pty it allocates.
    const QString options = QStringLiteral(",raw,echo=0,link=");
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty") + options + programEnd(),
                                            QStringLiteral("pty") + options + deviceEnd()});
    if (!m_socat.waitForStarted(5000)) {
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // socat makes the links some time after it starts, so this polls every 20 ms for up to 5 s and
    // returns false if either link is still missing.
    while (clock.elapsed() < 5000) {
        if (QFileInfo::exists(programEnd()) && QFileInfo::exists(deviceEnd())) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void PseudoTerminalPair::unplug()
{
    // Only a running socat is terminated, and this waits up to 3 s for it to exit.
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.terminate();
        m_socat.waitForFinished(3000);
    }
}
