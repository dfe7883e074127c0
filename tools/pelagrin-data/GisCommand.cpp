/*
 * Runs the gis command. It checks the arguments first, then the database, then the campaign's gap
 * bound, and only after that opens the database for reading and lets GisExporter write the file
 * with the chosen format, date and gap bound. Any argument error is therefore reported before a
 * file is opened.
 */
#include "GisCommand.h"

#include "DataCommand.h"
#include "DataSession.h"
#include "exchange/gis/GisExporter.h"

#include <QCommandLineParser>
#include <QDate>
#include <QTextStream>

int GisCommand::run(const QCommandLineParser& parser, const QStringList&, const QString& database)
{
    const QString outFile = parser.value(QStringLiteral("out"));
    if (outFile.isEmpty()) {
        return DataCommand::fail(QStringLiteral("gis needs --out FILE"));
    }
    const QString formatName = parser.value(QStringLiteral("format"));
    const QString date = parser.value(QStringLiteral("date"));
    // An empty --format means GPKG. The error message can only quote a non-empty, unknown name.
    const std::optional<GisFormat> format =
        GisFormat::named(formatName.isEmpty() ? QStringLiteral("GPKG") : formatName);
    if (!format) {
        return DataCommand::fail(
            QStringLiteral("unknown format \"%1\"; one of %2")
                .arg(formatName, GisFormat::names().join(QStringLiteral(", "))));
    }
    // An empty --date means every date. Any other value must parse as an ISO date, or the command
    // stops here.
    if (!date.isEmpty() && !QDate::fromString(date, Qt::ISODate).isValid()) {
        return DataCommand::fail(
            QStringLiteral("--date needs a date as YYYY-MM-DD, not \"%1\"").arg(date));
    }
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    GisExporter::Options options;
    options.format = *format;
    options.date = date;
    QString error;
    // The --campaign value is passed on even when empty. On failure, gapBoundOf leaves its reason
    // in error.
    const std::optional<qint64> gapBound =
        DataCommand::gapBoundOf(parser.value(QStringLiteral("campaign")), &error);
    if (!gapBound) {
        return DataCommand::fail(error);
    }
    options.maxLegSeconds = *gapBound;
    const std::unique_ptr<DataSession> session = DataSession::openForReading(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    GisExporter::Summary summary;
    const StoreResult written =
        GisExporter(options).write(session->connection.filePath(), outFile, &summary);
    if (!written.ok()) {
        return DataCommand::fail(written.error());
    }
    QTextStream(stdout) << GisExporter::describe(summary) << Qt::endl;
    return 0;
}
