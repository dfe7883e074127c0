#include "CountdownTimer.h"

#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"

CountdownTimer::CountdownTimer(AppSettings& settings, DiagnosticLog& log, QObject* parent)
    : QObject(parent), m_settings(settings), m_log(log), m_seconds(settings.startTimerSeconds())
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &CountdownTimer::tick);
}

QString CountdownTimer::secondsToMMSS(int seconds)
{
    const int minutes = seconds / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds - minutes * 60, 2, 10, QLatin1Char('0'));
}

void CountdownTimer::tick()
{
    setSeconds(m_seconds - 1);
    if (m_seconds > 0) {
        return;
    }
    if (m_settings.playTimerSound()) {
        playSound();
    }
    setSeconds(m_settings.startTimerSeconds());
}

void CountdownTimer::start()
{
    resetTimer();
    m_ticker.start();
    emit runningChanged();
}

void CountdownTimer::setAudioOutputCheck(std::function<bool()> hasAudioOutput)
{
    m_hasAudioOutput = std::move(hasAudioOutput);
}

void CountdownTimer::playSound()
{
    if (m_hasAudioOutput()) {
        m_log.logger(QStringLiteral("INFO"),
                     QStringLiteral("main timerTimer: playing timer sound"));
        emit playRequested();
        return;
    }
    // Without a device nothing is heard: said once, not at every countdown.
    m_log.logger(m_noAudioOutputTold ? QStringLiteral("DEBUG") : QStringLiteral("WARNING"),
                 noAudioOutputWarning());
    m_noAudioOutputTold = true;
}

void CountdownTimer::testSound()
{
    if (!m_hasAudioOutput()) {
        // Asked for by the observer: always answered.
        m_log.logger(QStringLiteral("WARNING"), noAudioOutputWarning());
        return;
    }
    emit playRequested();
}

void CountdownTimer::resetTimer()
{
    setSeconds(m_settings.startTimerSeconds());
}

void CountdownTimer::reportSoundError(const QString& source, const QString& errorText,
                                      int errorNumber)
{
    // No audio device or a missing file fails at every countdown: the observer is told once
    // (a warning in the status line, not a red error every two minutes); the log keeps the
    // repeats.
    const QString message =
        QStringLiteral("main timerDone: cannot play timer sound \"%1\": %2 (error %3)")
            .arg(source, errorText)
            .arg(errorNumber);
    const bool told = m_soundErrorsTold.contains(message);
    m_soundErrorsTold.insert(message);
    m_log.logger(told ? QStringLiteral("DEBUG") : QStringLiteral("WARNING"), message);
}

void CountdownTimer::setSeconds(int seconds)
{
    if (seconds != m_seconds) {
        m_seconds = seconds;
        emit timerSecondsChanged();
    }
}
