/*
 * Runs one piece of work at a time on a QThread created for each start. m_worker is cleared when
 * that thread finishes, and both running() and start's refusal go by it.
 */
#include "BackgroundTask.h"

#include <QThread>

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    if (m_worker != nullptr) {
        // Waiting keeps the thread object alive until the work it runs has ended.
        m_worker->wait();
        delete m_worker;
    }
}

void BackgroundTask::setProgress(double progress)
{
    if (progress != m_progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

bool BackgroundTask::start(Work work, std::function<void()> finished)
{
    if (m_worker != nullptr) {
        return false;
    }
    const Progress progress = [this](qint64 done, qint64 total) {
        // A total of 0 or less counts as all done: 3 of 12 gives 0.25, and anything of 0 gives 1.
        const double share = total > 0 ? double(done) / double(total) : 1.0;
        // The call is queued so setProgress runs on this object's thread, not the worker's.
        QMetaObject::invokeMethod(
            this, [this, share] { setProgress(share); }, Qt::QueuedConnection);
    };
    m_worker = QThread::create([work = std::move(work), progress] { work(progress); });
    connect(m_worker, &QThread::finished, this, [this, finished = std::move(finished)] {
        // m_worker is cleared before finished() runs, so the callback can start new work.
        m_worker->deleteLater();
        m_worker = nullptr;
        setProgress(1);
        emit runningChanged();
        finished();
    });
    setProgress(0);
    m_worker->start();
    emit runningChanged();
    return true;
}
