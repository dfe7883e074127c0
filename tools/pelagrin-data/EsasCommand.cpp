/*
 * Runs the esas command in one of two modes. With --check it only reads a submission file and
 * prints its problems, without touching the database. Otherwise it loads the campaign JSON,
 * overlays the lookup tables from the configuration folder, opens the database for reading and
 * lets EsasExporter write the file. Each step returns through DataCommand::fail on its first
 * error, so a later step never runs without the campaign, lookups or session it needs.
 */
#include "EsasCommand.h"

#include "DataCommand.h"
#include "DataSession.h"
#include "exchange/effort/EsasLookups.h"
#include "exchange/esas/EsasCampaign.h"
#include "exchange/esas/EsasExporter.h"
#include "exchange/esas/EsasFileCheck.h"
#include "store/PlatformPaths.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTextStream>

namespace {

// Reads the whole file into memory and hands the bytes to EsasFileCheck. Each problem is printed
// as FILE:LINE: text, and any problem at all makes the exit status a failure. "no problems" is
// printed only for an empty list.
int checkFile(const QString& file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return DataCommand::fail(
            QStringLiteral("cannot read %1: %2").arg(file, input.errorString()));
    }
    const QList<EsasFileCheck::Problem> problems = EsasFileCheck().check(input.readAll());
    QTextStream out(stdout);
    for (const EsasFileCheck::Problem& problem : problems) {
        out << file << ":" << problem.line << ": " << problem.text << Qt::endl;
    }
    if (!problems.isEmpty()) {
        return DataCommand::fail(
            QStringLiteral("%1 problem(s) in %2").arg(problems.size()).arg(file));
    }
    out << file << ": no problems" << Qt::endl;
    return 0;
}

// The order runs from the cheapest refusal to the costliest step: the database is judged before
// the campaign is read, and the session is opened last, so a bad campaign or lookup folder never
// opens the database.
int exportFile(const QString& database, const QString& campaignFile, const QString& outFile)
{
    // A nonzero value is both the refusal and the exit status to return. Zero lets the export go
    // on.
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    QFile campaignJson(campaignFile);
    if (!campaignJson.open(QIODevice::ReadOnly)) {
        return DataCommand::fail(QStringLiteral("cannot read the campaign file %1: %2")
                                     .arg(campaignFile, campaignJson.errorString()));
    }
    QString error;
    const std::optional<EsasCampaign> campaign =
        EsasCampaign::fromJson(campaignJson.readAll(), &error);
    if (!campaign) {
        return DataCommand::fail(campaignFile + QStringLiteral(": ") + error);
    }
    EsasLookups lookups;
    // The configuration folder's files are laid over the built-in lookups. Any error there stops
    // the export before the database is opened.
    if (!lookups.overlayFolder(PlatformPaths::defaultPath(QStringLiteral("config")), &error)) {
        return DataCommand::fail(error);
    }
    const std::unique_ptr<DataSession> session = DataSession::openForReading(database, &error);
    if (!session) {
        return DataCommand::fail(error);
    }
    EsasExporter::Summary summary;
    const StoreResult written =
        EsasExporter(*campaign, lookups).write(session->connection.filePath(), outFile, &summary);
    if (!written.ok()) {
        return DataCommand::fail(written.error());
    }
    QTextStream out(stdout);
    // The exporter reports the check of its own output in the summary. Each problem is printed
    // first, then the command fails with the count, so a file that does not pass never gives exit
    // status 0.
    if (!summary.problems.isEmpty()) {
        for (const EsasFileCheck::Problem& problem : summary.problems) {
            out << problem.text << Qt::endl;
        }
        return DataCommand::fail(QStringLiteral("the ESAS file does not pass its check (%1 "
                                                "problem(s)); nothing written")
                                     .arg(summary.problems.size()));
    }
    out << EsasExporter::describe(summary, outFile);
    return 0;
}

} // namespace

int EsasCommand::run(const QCommandLineParser& parser, const QStringList&, const QString& database)
{
    // --check takes precedence: with it set, --campaign, --out and the database are ignored.
    if (parser.isSet(QStringLiteral("check"))) {
        return checkFile(parser.value(QStringLiteral("check")));
    }
    // --campaign only has to be set, while --out must be non-empty. For example, `--campaign ""
    // --out x` passes here and fails later, when the campaign file cannot be read.
    if (!parser.isSet(QStringLiteral("campaign")) ||
        parser.value(QStringLiteral("out")).isEmpty()) {
        return DataCommand::fail(QStringLiteral("esas needs --campaign FILE and --out FILE"));
    }
    return exportFile(database, parser.value(QStringLiteral("campaign")),
                      parser.value(QStringLiteral("out")));
}
