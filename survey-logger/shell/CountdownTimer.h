#pragma once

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

public:
    CountdownTimer(AppSettings& settings, DiagnosticLog& log, QObject* parent = nullptr);

    // Whole minutes and the remaining seconds, each two digits at least: 65 -> "01:05".
    static QString secondsToMMSS(int seconds);

    int timerSeconds() const { return m_seconds; }
    QString text() const { return secondsToMMSS(m_seconds); }
    // Five seconds or fewer left: the cell turns red.
    bool nearlyDone() const { return m_seconds <= 5; }

    void start() { m_ticker.start(); }
    Q_INVOKABLE void tick();
    Q_INVOKABLE void resetTimer();
    // "Test Sound": the countdown's sound, at once.
    Q_INVOKABLE void testSound() { emit playRequested(); }
    // The sound player failed: a warning the first time it fails so in this run, a debug
    // entry after; the countdown goes on.
    Q_INVOKABLE void reportSoundError(const QString& source, const QString& errorText,
                                      int errorNumber);

signals:
    void timerSecondsChanged();
    // The sound should play from its beginning.
    void playRequested();

private:
    void setSeconds(int seconds);

    AppSettings& m_settings;
    DiagnosticLog& m_log;
    QTimer m_ticker;
    int m_seconds;
    QSet<QString> m_soundErrorsTold;
};
