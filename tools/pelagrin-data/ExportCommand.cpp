/*
 * Runs the export command: opens the database for reading, has the session's exporter write the
 * CSV files and prints one path per line. An empty --out is passed on as it is, which leaves the
 * choice of folder to the exporter.
 */
#include "ExportCommand.h"

#include "DataCommand.h"
#include "DataSession.h"

#include <QCommandLineParser>
#include <QTextStream>

int ExportCommand::run(const QCommandLineParser& parser, const QStringList&,
                       const QString& database)
{
    QString error;
    const std::unique_ptr<DataSession> session = DataSession::openForReading(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    const StoreValue<QStringList> paths =
        session->exporter.exportCSV(parser.value(QStringLiteral("out")));
    if (!paths.ok()) {
        return DataCommand::fail(QStringLiteral("export failed: ") + paths.error());
    }
    QTextStream out(stdout);
    for (const QString& path : paths.value()) {
        out << path << Qt::endl;
    }
    return 0;
}
