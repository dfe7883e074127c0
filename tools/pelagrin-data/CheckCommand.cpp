/*
 * Runs the check command. It settles one date range from --date or --from/--to, refuses a file
 * that is not a Pelagrin database, and loads the check bounds from the configuration's
 * dataChecks.json. It then opens the database read-only and runs DataCheck over the chosen dates.
 * Each finding is printed on its own line, followed by a summary. The exit status is 1 after a
 * setup failure or when any finding is an error, otherwise 0.
 */
#include "CheckCommand.h"

#include "DataCommand.h"
#include "DataSession.h"
#include "exchange/checks/DataCheck.h"
#include "store/PlatformPaths.h"

#include <QCommandLineParser>
#include <QSet>
#include <QTextStream>

namespace {

int checkDates(const QString& database, const QString& from, const QString& to)
{
    // Both dates are checked before any file is touched; an empty one leaves that end of the range
    // open.
    if (!DataCommand::isDateOrEmpty(from) || !DataCommand::isDateOrEmpty(to)) {
        return DataCommand::fail(QStringLiteral("dates are written YYYY-MM-DD"));
    }
    // The database is refused before the bounds file is read, so a wrong file is what gets
    // reported.
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    QString error;
    std::optional<DataCheckBounds> bounds = DataCheckBounds::fromFile(
        PlatformPaths::defaultPath(QStringLiteral("config/dataChecks.json")), &error);
    if (!bounds) {
        return DataCommand::fail(error);
    }
    const std::unique_ptr<DataSession> session = DataSession::openForReading(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    // The fix age limit comes from the session's settings and replaces the one read from the
    // bounds file.
    bounds->fixAgeSeconds = session->settings->fixAgeLimit();
    const QSet<QString> species =
        DataCheck::speciesCodesOf(session->settings->speciesValidationListFilename());
    // The checker is given the connection's file path rather than the database argument.
    const StoreValue<QList<DataCheck::Finding>> findings =
        DataCheck(*bounds, species).run(session->connection.filePath(), from, to);
    if (!findings.ok()) {
        return DataCommand::fail(findings.error());
    }
    QTextStream out(stdout);
    for (const DataCheck::Finding& finding : findings.value()) {
        out << finding.line() << Qt::endl;
    }
    const int errors = DataCheck::errorCount(findings.value());
    // When no species list could be read, the summary says that species went unchecked.
    out << DataCheck::summaryOf(findings.value())
        << (species.isEmpty() ? QStringLiteral("; no species validation list, species "
                                               "not checked")
                              : QString())
        << Qt::endl;
    // Findings that are not errors leave the status at 0.
    return errors > 0 ? 1 : 0;
}

} // namespace

int CheckCommand::run(const QCommandLineParser& parser, const QStringList&, const QString& database)
{
    const QString date = parser.value(QStringLiteral("date"));
    if (!date.isEmpty() &&
        (parser.isSet(QStringLiteral("from")) || parser.isSet(QStringLiteral("to")))) {
        return DataCommand::fail(QStringLiteral("check takes --date or --from/--to, not both"));
    }
    // --date D becomes the range D..D, a single day. Giving --date together with --from or --to
    // was refused above.
    return checkDates(database, date.isEmpty() ? parser.value(QStringLiteral("from")) : date,
                      date.isEmpty() ? parser.value(QStringLiteral("to")) : date);
}
