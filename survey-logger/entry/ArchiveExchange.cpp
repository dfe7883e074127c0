/*
 * Pushes the observation database to the archive on a background run and reports the result.
 * pushToArchive checks, on the window's thread, that no push is running and that a connection
 * string is set and accepted. It then hands the string and the database path to work that opens
 * its own archive connection and runs ArchivePush. The work writes only into an Outcome, which
 * finish receives back on the window's thread; finish then logs and publishes the result and emits
 * pushFinished.
 */
#include "ArchiveExchange.h"

#include "exchange/archive/ArchiveConnection.h"
#include "exchange/archive/ArchivePush.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>

// What the push thread hands back to the window's thread.
struct ArchiveExchange::Outcome
{
    QString station;
    QString error; // empty when the push was committed
    ArchivePush::Summary summary;
};

ArchiveExchange::ArchiveExchange(const Parts& parts, QObject* parent)
    : ExchangeRun(parts.log, QStringLiteral("pushToArchive"), parent), m_parts(parts)
{
    // pushing is running() under another name, so it changes whenever the run does.
    connect(this, &ExchangeRun::runningChanged, this, &ArchiveExchange::pushingChanged);
    connect(&m_parts.settings, &AppSettings::archiveConnectionChanged, this,
            &ArchiveExchange::availableChanged);
}

bool ArchiveExchange::available() const
{
    return !m_parts.settings.archiveConnection().trimmed().isEmpty();
}

bool ArchiveExchange::pushToArchive()
{
    if (running()) {
        return fail(QStringLiteral("a push is already running"), QStringLiteral("WARNING"));
    }
    // available() tests the same trimmed string, so a string of spaces counts as none.
    const QString conninfo = m_parts.settings.archiveConnection().trimmed();
    if (conninfo.isEmpty()) {
        return fail(QStringLiteral("no archive connection is set (settings, Miscellaneous)"),
                    QStringLiteral("WARNING"));
    }
    const QString refused = ArchiveConnection::refusal(conninfo);
    if (!refused.isEmpty()) {
        return fail(refused, QStringLiteral("WARNING"));
    }
    Outcome outcome;
    // The station is taken from the settings here and carried in the Outcome, so the work reads it
    // from there, not from the settings.
    outcome.station = m_parts.settings.stationId();
    const QString databaseFile = m_parts.database.connection().filePath();
    // A database file that refusesToRead turns down stops the push before any work starts.
    if (refusesToRead(databaseFile)) {
        return false;
    }
    runBeside(
        QStringLiteral("pushing..."), outcome,
        [conninfo, databaseFile](Outcome& outcome, const BackgroundTask::Progress& progress) {
            // The archive connection is made inside the work, so it is opened and used on the
            // worker's thread only.
            ArchiveConnection archive;
            const StoreResult opened = archive.open(conninfo);
            if (!opened.ok()) {
                outcome.error = opened.error();
                return;
            }
            ArchivePush pusher(outcome.station, QString(), AppIdentity::version());
            pusher.setProgress(progress);
            const StoreValue<ArchivePush::Summary> pushed = pusher.run(databaseFile, archive);
            outcome.error = pushed.ok() ? QString() : pushed.error();
            // The summary is stored even when the push failed, but finish reports it only on
            // success.
            outcome.summary = pushed.value();
        },
        [this](const Outcome& outcome) { finish(outcome); });
    return true;
}

void ArchiveExchange::finish(const Outcome& outcome)
{
    // Any error text means the push was not committed, so its summary is not reported.
    if (!outcome.error.isEmpty()) {
        fail(outcome.error);
        emit pushFinished(false);
        return;
    }
    const QString text = QStringLiteral("pushed as station %1: %2")
                             .arg(outcome.station, ArchivePush::describe(outcome.summary));
    log().logger(QStringLiteral("INFO"), text);
    setResult(text);
    emit pushFinished(true);
}
