/*
 * Runs the push command. It checks --to and --since, lets the connection string and then the
 * database be refused, settles the station id, opens the archive connection and lets ArchivePush
 * send the rows. Progress is printed while the rows are copied, and a summary at the end.
 */
#include "PushCommand.h"

#include "DataCommand.h"
#include "exchange/archive/ArchiveConnection.h"
#include "exchange/archive/ArchivePush.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"

#include <QCommandLineParser>
#include <QTextStream>

int PushCommand::run(const QCommandLineParser& parser, const QStringList&, const QString& database)
{
    const QString conninfo = parser.value(QStringLiteral("to"));
    if (conninfo.isEmpty()) {
        return DataCommand::fail(QStringLiteral("push needs --to CONNINFO"));
    }
    const QString since = parser.value(QStringLiteral("since"));
    // An empty --since passes and means every date. Anything else must be a date.
    if (!DataCommand::isDateOrEmpty(since)) {
        return DataCommand::fail(
            QStringLiteral("--since needs a date as YYYY-MM-DD, not \"%1\"").arg(since));
    }
    const QString refused = ArchiveConnection::refusal(conninfo);
    if (!refused.isEmpty()) {
        return DataCommand::fail(refused);
    }
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    // The station id belongs to the installation that logged the rows: another database
    // (a copy from another laptop) names its station.
    QString pushedAs = parser.value(QStringLiteral("station"));
    // Without --station, only the program's own database may fall back on this installation's id
    // from the settings. Any other database stops here rather than being pushed under the wrong
    // station.
    if (pushedAs.isEmpty()) {
        if (!DataCommand::isProgramDatabase(database)) {
            return DataCommand::fail(QStringLiteral("push of a database other than Pelagrin's "
                                                    "own needs --station ID"));
        }
        pushedAs = AppSettings().stationId();
    }
    ArchiveConnection archive;
    const StoreResult opened = archive.open(conninfo);
    if (!opened.ok()) {
        return DataCommand::fail(opened.error());
    }
    QTextStream out(stdout);
    ArchivePush pusher(pushedAs, since, AppIdentity::version());
    // The callback prints one line per report. It writes to out, which is declared before pusher
    // and so lives as long as the callback can be called.
    pusher.setProgress([&out](qint64 copied, qint64 total) {
        out << "copied " << copied << " of " << total << " rows" << Qt::endl;
    });
    const StoreValue<ArchivePush::Summary> pushed = pusher.run(database, archive);
    if (!pushed.ok()) {
        return DataCommand::fail(QStringLiteral("push failed: ") + pushed.error());
    }
    // The summary is preceded by the station id actually used, whether given or taken from the
    // settings.
    out << "pushed as station " << pushedAs << ": " << ArchivePush::describe(pushed.value())
        << Qt::endl;
    return 0;
}
