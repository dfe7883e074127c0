/*
 * Runs the distance command. It checks the options and the database, then builds DistanceExporter
 * options from the dates, the species asked for, the campaign's gap bound, the configuration's
 * distance bands and flying codes, and an optional survey area. It then writes the CSV and prints
 * its summary. Every check that can fail runs before the writer, and each failure returns 1
 * through DataCommand::fail. The output file must not exist yet, so a run never overwrites an
 * earlier table.
 */
#include "DistanceCommand.h"

#include "DataCommand.h"
#include "exchange/checks/DataCheck.h"
#include "exchange/distance/DistanceExporter.h"
#include "exchange/effort/EsasLookups.h"
#include "store/AppSettings.h"
#include "store/PlatformPaths.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The codes of --species, upper case; the unknown ones (neither in the species validation
// list nor in the data) in unknown.
QSet<QString> speciesAsked(const QString& list, const QSet<QString>& known, QStringList* unknown)
{
    QSet<QString> codes;
    // SkipEmptyParts drops empty parts between commas, and the isEmpty test drops parts made only
    // of spaces, so "a, b ,,c" gives A, B and C.
    for (const QString& code : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString upper = code.trimmed().toUpper();
        if (upper.isEmpty()) {
            continue;
        }
        // Unknown codes are still inserted, but the caller fails on any of them. A code given
        // twice is listed twice in unknown, while the set holds it once.
        if (!known.contains(upper)) {
            *unknown << upper;
        }
        codes.insert(upper);
    }
    return codes;
}

} // namespace

int DistanceCommand::run(const QCommandLineParser& parser, const QStringList&,
                         const QString& database)
{
    const QString outFile = parser.value(QStringLiteral("out"));
    if (outFile.isEmpty()) {
        return DataCommand::fail(QStringLiteral("distance needs --out FILE.csv"));
    }
    const QString from = parser.value(QStringLiteral("from"));
    const QString to = parser.value(QStringLiteral("to"));
    if (!DataCommand::isDateOrEmpty(from) || !DataCommand::isDateOrEmpty(to)) {
        return DataCommand::fail(QStringLiteral("dates are written YYYY-MM-DD"));
    }
    // An existing output file is refused before the database is read.
    if (QFileInfo::exists(outFile)) {
        return DataCommand::fail(
            QStringLiteral("%1 exists; name a new file with --out").arg(outFile));
    }
    if (const int refused = DataCommand::refusedDatabase(database)) {
        return refused;
    }
    // The species present in the data are read first, so codes missing from the validation list
    // can still be accepted.
    const StoreValue<QSet<QString>> inData = DistanceExporter::speciesOf(database);
    if (!inData.ok()) {
        return DataCommand::fail(inData.error());
    }
    DistanceExporter::Options options;
    options.dates = {from, to};
    if (parser.isSet(QStringLiteral("species"))) {
        // The program's own list for its own database, the built-in place for another.
        const QString list =
            DataCommand::isProgramDatabase(database)
                ? AppSettings().speciesValidationListFilename()
                : PlatformPaths::defaultPath(QStringLiteral("config/speciesValidationList.json"));
        // A code is known when it is in either the data or the list; a list that cannot be read
        // adds nothing.
        const QSet<QString> known = inData.value() + DataCheck::speciesCodesOf(list);
        QStringList unknown;
        options.species = speciesAsked(parser.value(QStringLiteral("species")), known, &unknown);
        if (!unknown.isEmpty()) {
            return DataCommand::fail(
                QStringLiteral("unknown species code %1: in neither the species list nor the "
                               "data")
                    .arg(unknown.join(QStringLiteral(", "))));
        }
        // Reached when --species held only commas or spaces, so nothing was asked for.
        if (options.species.isEmpty()) {
            return DataCommand::fail(QStringLiteral("--species needs CODE[,CODE]"));
        }
    }
    QString error;
    const std::optional<qint64> gapBound =
        DataCommand::gapBoundOf(parser.value(QStringLiteral("campaign")), &error);
    if (!gapBound) {
        return DataCommand::fail(error);
    }
    // The campaign's gap bound becomes the longest leg, in seconds.
    options.maxLegSeconds = *gapBound;
    EsasLookups lookups;
    // Lookups are overlaid from the configuration folder; a failure stops the run with its reason.
    if (!lookups.overlayFolder(PlatformPaths::defaultPath(QStringLiteral("config")), &error)) {
        return DataCommand::fail(error);
    }
    options.bands = DistanceBands(lookups.bins, lookups.distanceBins);
    options.flying = lookups.flying;
    if (parser.isSet(QStringLiteral("area"))) {
        // --area is optional; without it, options.area is left unset.
        options.area = SurveyArea::fromFile(parser.value(QStringLiteral("area")), &error);
        if (!options.area) {
            return DataCommand::fail(error);
        }
    }
    DistanceExporter::Summary summary;
    const StoreResult written = DistanceExporter(options).write(database, outFile, &summary);
    if (!written.ok()) {
        return DataCommand::fail(written.error());
    }
    // Success prints the summary of what the table holds and what was left out.
    QTextStream(stdout) << DistanceExporter::describe(summary, outFile);
    return 0;
}
