/*
 * Runs the pull command, which never uses the --db database. It requires all three options, lets
 * ArchiveConnection::refusal turn down the connection string before any connection is opened, and
 * then has ArchivePull copy one cruise into the output file. Each left-out item is printed on its
 * own line, followed by one summary line.
 */
#include "PullCommand.h"

#include "DataCommand.h"
#include "exchange/archive/ArchiveConnection.h"
#include "exchange/archive/ArchivePull.h"

#include <QCommandLineParser>
#include <QTextStream>

int PullCommand::run(const QCommandLineParser& parser, const QStringList&, const QString&)
{
    const QString conninfo = parser.value(QStringLiteral("from"));
    const QString cruise = parser.value(QStringLiteral("cruise"));
    const QString outFile = parser.value(QStringLiteral("out"));
    if (conninfo.isEmpty() || cruise.isEmpty() || outFile.isEmpty()) {
        return DataCommand::fail(
            QStringLiteral("pull needs --from CONNINFO, --cruise ID and --out FILE"));
    }
    // A non-empty string is the reason for the refusal and becomes the error message.
    const QString refused = ArchiveConnection::refusal(conninfo);
    if (!refused.isEmpty()) {
        return DataCommand::fail(refused);
    }
    ArchiveConnection archive;
    const StoreResult opened = archive.open(conninfo);
    if (!opened.ok()) {
        return DataCommand::fail(opened.error());
    }
    const StoreValue<ArchivePull::Result> pulled = ArchivePull::run(archive, cruise, outFile);
    if (!pulled.ok()) {
        return DataCommand::fail(QStringLiteral("pull failed: ") + pulled.error());
    }
    QTextStream out(stdout);
    for (const QString& leftOut : pulled.value().leftOut) {
        out << leftOut << Qt::endl;
    }
    out << "wrote " << pulled.value().written << " rows of cruise " << cruise << " to " << outFile;
    // The count of left-out items is added only when there is any, so a complete pull ends at the
    // file name.
    if (!pulled.value().leftOut.isEmpty()) {
        out << ", " << pulled.value().leftOut.size() << " left out (named above)";
    }
    out << Qt::endl;
    return 0;
}
