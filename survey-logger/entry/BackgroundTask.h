#pragma once

#include <functional>
#include <QObject>

class QThread;

// Runs one piece of work at a time on a thread of its own, beside the window: the work
// reports done of total steps, which reach this object's thread as queued calls, and the
// finish callback runs on this object's thread once the work has ended. The work must
// touch nothing of the caller's objects; it hands its outcome over in what it captured.
class BackgroundTask : public QObject
{
    Q_OBJECT

public:
    using Progress = std::function<void(qint64 done, qint64 total)>;
    using Work = std::function<void(const Progress& progress)>;

    explicit BackgroundTask(QObject* parent = nullptr);
    // Waits for work that is still running.
    ~BackgroundTask() override;

    bool running() const { return m_worker != nullptr; }
    // The share of the work done, 0 to 1.
    double progress() const { return m_progress; }
    // Starts the work; false when work is running already.
    bool start(Work work, std::function<void()> finished);

signals:
    void runningChanged();
    void progressChanged();

private:
    void setProgress(double progress);

    QThread* m_worker = nullptr;
    double m_progress = 0;
};
