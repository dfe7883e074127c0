#pragma once

#include "ReplayPace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>

class ReplayScript;
class ReplaySink;

// Plays a script into a sink at its pace: the first second of data at once, each next
// one when due by the clock (so the pace does not drift), a copy of everything sent on
// the echo stream. Ends as soon as the last second is sent, the limit's or the log's
// (unless looping), with every byte written out; with waitForClient it starts, and
// after a TCP client is lost resumes, once a client is connected.
class ReplayPlayer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        bool restamp = false;
        bool loop = false;
        bool waitForClient = false;
        // Put a tag block naming this source before every line (none when empty).
        QString tagSource;
    };

    ReplayPlayer(const ReplayScript& script, ReplaySink& sink, const ReplayPace& pace,
                 Options options, QTextStream& echo, QObject* parent = nullptr);

    void start();

signals:
    void finished();

private:
    bool isWaitingForClient() const;
    void resumeWithClient();
    void playDueBatch();
    void sendBatch(int index);
    bool isOver() const;
    void scheduleNextBatch();
    void finish();

    const ReplayScript& m_script;
    ReplaySink& m_sink;
    ReplayPace m_pace;
    Options m_options;
    QTextStream& m_echo;
    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_next = 0;
    int m_played = 0;
    int m_playedAtClockStart = 0;
};
