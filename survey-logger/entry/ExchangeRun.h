#pragma once

#include "BackgroundTask.h"

#include <memory>
#include <QObject>
#include <QString>

class DiagnosticLog;

// What every Data menu exchange that runs beside the window shares (the ESAS, GIS and
// archive exports, the day report): one run at a time on a thread of its own, its share
// done as progress, its outcome as a text for the dialog and as log entries. A subclass
// checks its inputs, fills in what the run needs and calls runBeside(); the work fills in
// an Outcome of the subclass's own, which reaches the finish callback on this thread.
class ExchangeRun : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)
    // The share of the work done, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    QString resultText() const { return m_resultText; }
    double progress() const { return m_task.progress(); }
    bool running() const { return m_task.running(); }

signals:
    void resultTextChanged();
    void progressChanged();
    void runningChanged();

protected:
    // action names the invokable in the log entries of a failure ("error in exportGis: ").
    ExchangeRun(DiagnosticLog& log, QString action, QObject* parent);

    DiagnosticLog& log() const { return m_log; }
    void setResult(const QString& text);
    // Logs the message at level and shows it as the result; false, for the invokable.
    bool fail(const QString& message, const QString& level = QStringLiteral("ERROR"));
    // Whether the database is refused for reading, as pelagrin-data refuses it (not a
    // Pelagrin database: DatabaseFileCheck); a refusal is logged and shown as the result.
    bool refusesToRead(const QString& databaseFile);

    // Shows busyText and starts work(outcome, progress) beside the window; finished(outcome)
    // follows on this thread. Work and outcome must hold copies of what they use.
    template <typename Outcome, typename Work, typename Finished>
    void runBeside(const QString& busyText, Outcome prepared, Work work, Finished finished)
    {
        auto outcome = std::make_shared<Outcome>(std::move(prepared));
        setResult(busyText);
        m_task.start(
            [outcome, work = std::move(work)](const BackgroundTask::Progress& progress) mutable {
                work(*outcome, progress);
            },
            [outcome, finished = std::move(finished)] { finished(*outcome); });
    }

private:
    DiagnosticLog& m_log;
    QString m_action;
    QString m_resultText;
    BackgroundTask m_task; // last: waits for the run before the rest goes
};
