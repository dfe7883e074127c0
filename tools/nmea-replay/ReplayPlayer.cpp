/*
 * Drives a script into a sink on a single-shot timer. start, or resumeWithClient when waiting for
 * a TCP client, restarts the clock and plays one batch at once. Each playDueBatch sends one batch,
 * advances the counters, and then either finishes or arms the timer for the next due time measured
 * on the clock. m_playedAtClockStart rebases that schedule whenever the clock restarts.
 */
#include "ReplayPlayer.h"

#include "NmeaSentenceWriter.h"
#include "ReplayScript.h"
#include "ReplaySink.h"

#include <climits>

ReplayPlayer::ReplayPlayer(const ReplayScript& script, ReplaySink& sink, const ReplayPace& pace,
                           Options options, QTextStream& echo, QObject* parent)
    : QObject(parent), m_script(script), m_sink(sink), m_pace(pace), m_options(options),
      m_echo(echo)
{
    // The timer is re-armed after every batch with a wait taken from the clock, so lateness of the
    // timer does not add up over time.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ReplayPlayer::playDueBatch);
    connect(&m_sink, &ReplaySink::clientConnected, this, &ReplayPlayer::resumeWithClient);
}

void ReplayPlayer::start()
{
    if (isWaitingForClient()) {
        return; // resumeWithClient starts the clock
    }
    m_clock.start();
    playDueBatch();
}

bool ReplayPlayer::isWaitingForClient() const
{
    return m_options.waitForClient && m_sink.tcpClientCount() == 0;
}

// The next second of data goes to the client at once, and the clock starts again there.
void ReplayPlayer::resumeWithClient()
{
    // Does nothing if a batch is already scheduled or the replay is over, so a client connecting
    // mid-play does not reset the clock.
    if (!m_options.waitForClient || m_timer.isActive() || isOver()) {
        return;
    }
    m_clock.start();
    m_playedAtClockStart = m_played;
    playDueBatch();
}

void ReplayPlayer::playDueBatch()
{
    if (isWaitingForClient()) {
        return; // until resumeWithClient
    }
    if (m_next >= m_script.size()) {
        // Reached only when looping, because without looping isOver finishes the replay at the
        // last batch.
        m_next = 0; // looping
    }
    sendBatch(m_next);
    ++m_next;
    ++m_played;
    if (isOver()) {
        finish();
        return;
    }
    scheduleNextBatch();
}

void ReplayPlayer::sendBatch(int index)
{
    QByteArray bytes;
    for (const QString& sentence : m_script.batch(index)) {
        // The time is read for each sentence, so the restamped time and the tag block show when
        // the sentence was sent.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString text = m_options.restamp ? NmeaSentenceWriter::restamped(sentence, now) : sentence;
        if (!m_options.tagSource.isEmpty()) {
            text = NmeaSentenceWriter::withTagBlock(text, m_options.tagSource, now);
        }
        bytes += text.toLatin1() + "\r\n";
    }
    m_sink.send(bytes);
    m_echo << bytes << Qt::flush;
}

bool ReplayPlayer::isOver() const
{
    // The replay is over when the limit's number of seconds has been played, or, without looping,
    // when the script has run out.
    return m_pace.isLimitReached(m_played) || (!m_options.loop && m_next >= m_script.size());
}

void ReplayPlayer::scheduleNextBatch()
{
    // At rate 2 with 3 batches played since the clock started, the next batch is due at 1500 ms;
    // with 1200 ms elapsed the wait is 300 ms. A negative wait becomes 0, and INT_MAX keeps the
    // value within QTimer's int.
    const qint64 due = m_pace.dueMs(m_played - m_playedAtClockStart);
    const qint64 wait = std::clamp<qint64>(due - m_clock.elapsed(), 0, INT_MAX);
    m_timer.start(int(wait));
}

void ReplayPlayer::finish()
{
    m_timer.stop();
    // The sink is told to finish writing before finished is emitted.
    m_sink.finishWriting();
    emit finished();
}
