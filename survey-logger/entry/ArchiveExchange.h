#pragma once

#include "ExchangeRun.h"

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
class ArchiveExchange : public ExchangeRun
{
    Q_OBJECT
    // The settings hold a connection string: the menu entry is enabled.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool pushing READ pushing NOTIFY pushingChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
    };

    explicit ArchiveExchange(const Parts& parts, QObject* parent = nullptr);

    bool pushing() const { return running(); }

    bool available() const;

    // Starts the push; false, with the reason in resultText, when it cannot start.
    Q_INVOKABLE bool pushToArchive();

signals:
    void availableChanged();
    void pushingChanged();
    void pushFinished(bool ok);

private:
    struct Outcome;

    void finish(const Outcome& outcome);

    Parts m_parts;
};
