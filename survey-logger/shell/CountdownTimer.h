#pragma once

#include <functional>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class AppSettings;
class DiagnosticLog;

// The observers' countdown: one second at a time from the set length down to zero,
// then (when enabled) a sound, and the next countdown at once.
class CountdownTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int timerSeconds READ timerSeconds NOTIFY timerSecondsChanged)
    Q_PROPERTY(QString text READ text NOTIFY timerSecondsChanged)
    Q_PROPERTY(bool nearlyDone READ nearlyDone NOTIFY timerSecondsChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    CountdownTimer(AppSettings& settings, DiagnosticLog& log, QObject* parent = nullptr);

    // Whole minutes and the remaining seconds, each two digits at least: 65 -> "01:05".
    static QString secondsToMMSS(int seconds);

    int timerSeconds() const { return m_seconds; }
    QString text() const { return secondsToMMSS(m_seconds); }
    // Five seconds or fewer left: the cell turns red.
    bool nearlyDone() const { return m_seconds <= 5; }

    // Counts from the full length (the survey mode was chosen).
    void start();
    bool running() const { return m_ticker.isActive(); }
    // Whether the computer has a sound output; without one the sound is not asked for.
    void setAudioOutputCheck(std::function<bool()> hasAudioOutput);
    static QString noAudioOutputWarning()
    {
        return QStringLiteral("no audio output device: the timer sound cannot be heard; the "
                              "countdown goes on");
    }

    Q_INVOKABLE void tick();
    Q_INVOKABLE void resetTimer();
    // "Test Sound": the countdown's sound, at once.
    Q_INVOKABLE void testSound();
    // The sound player failed: a warning the first time it fails so in this run, a debug
    // entry after; the countdown goes on.
    Q_INVOKABLE void reportSoundError(const QString& source, const QString& errorText,
                                      int errorNumber);

signals:
    void timerSecondsChanged();
    // The sound should play from its beginning.
    void playRequested();
    void runningChanged();

private:
    void setSeconds(int seconds);
    // Asks for the sound, or says once per run that there is nothing to play it on.
    void playSound();

    AppSettings& m_settings;
    DiagnosticLog& m_log;
    QTimer m_ticker;
    int m_seconds;
    QSet<QString> m_soundErrorsTold;
    std::function<bool()> m_hasAudioOutput = [] { return true; };
    bool m_noAudioOutputTold = false;
};
