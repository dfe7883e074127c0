#pragma once

#include "BackgroundTask.h"

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;

// The Data menu's push to the programme archive for the views: every row of the database,
// under the settings' station id, to the archive the settings' connection string names.
// The push runs beside the window on connections of its own (the database read-only, the
// archive through libpq); its progress and outcome come as properties, signals and log
// entries.
class ArchiveExchange : public QObject
{
    Q_OBJECT
    // The settings hold a connection string: the menu entry is enabled.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY pushingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
    };

    explicit ArchiveExchange(const Parts& parts, QObject* parent = nullptr);

    bool available() const;
    QString resultText() const { return m_resultText; }
    bool pushing() const { return m_task.running(); }
    double progress() const { return m_task.progress(); }

    // Starts the push; false, with the reason in resultText, when it cannot start.
    Q_INVOKABLE bool pushToArchive();

signals:
    void availableChanged();
    void resultTextChanged();
    void pushingChanged();
    void progressChanged();
    void pushFinished(bool ok);

private:
    struct Outcome;

    bool fail(const QString& message, const QString& level = QStringLiteral("ERROR"));
    void setResult(const QString& text);
    void finish(const Outcome& outcome);

    Parts m_parts;
    QString m_resultText;
    BackgroundTask m_task; // last: waits for the push before the rest goes
};
