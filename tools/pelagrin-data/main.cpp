// pelagrin-data: the Data menu's export and import for scripts, over the same core
// code. Without --db it works on the database of the program on this computer.
#include "CheckCommand.h"
#include "DataCommand.h"
#include "DistanceCommand.h"
#include "DwcaCommand.h"
#include "EsasCommand.h"
#include "ExportCommand.h"
#include "GisCommand.h"
#include "ImportCommand.h"
#include "PullCommand.h"
#include "PushCommand.h"
#include "ReportCommand.h"
#include "store/AppIdentity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

// The core's diagnostics stay out of a script's output unless asked for.
bool verbose = false;

// Replaces Qt's output for all messages once installed. Fatal messages always pass, since they end
// the program; every other type goes to Qt's default output only under --verbose.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (verbose || type == QtFatalMsg) {
        qt_message_output(type, context, message);
    }
}

// A command: its name, how many positional arguments it takes (itself included) and what
// runs it. Adding a command is adding its class and a line here.
struct Command
{
    // Compared with the first positional argument, which is the command word.
    const char* name;
    // The exact count of positional arguments, the command included. For example, "import FILE"
    // has 2, and a command given one argument too many or too few falls through to the final
    // error.
    qsizetype arguments;
    // Called with the parser, all positional arguments and the resolved database path; its return
    // value becomes the exit status.
    DataCommand::Run run;
};

// Searched in order by main, and the first entry whose name and count both match runs.
const Command commands[] = {
    {"export", 1, ExportCommand::run},     {"import", 2, ImportCommand::run},
    {"esas", 1, EsasCommand::run},         {"gis", 1, GisCommand::run},
    {"check", 1, CheckCommand::run},       {"push", 1, PushCommand::run},
    {"pull", 1, PullCommand::run},         {"report", 1, ReportCommand::run},
    {"distance", 1, DistanceCommand::run}, {"dwca", 1, DwcaCommand::run},
};

// One line per command form, first in --help and so in the SYNOPSIS of the manual page
// that help2man makes from it ("Usage:" and "or:" lines).
const char* const synopsis[] = {
    "pelagrin-data export [--db FILE] [--out DIR]",
    "pelagrin-data import [--db FILE] [--backup-dir DIR] FILE",
    "pelagrin-data esas [--db FILE] --campaign FILE --out FILE",
    "pelagrin-data esas --check FILE",
    "pelagrin-data gis [--db FILE] --out FILE [--format FORMAT] [--date YYYY-MM-DD] "
    "[--campaign FILE]",
    "pelagrin-data check [--db FILE] [--date YYYY-MM-DD | --from YYYY-MM-DD --to YYYY-MM-DD]",
    "pelagrin-data report [--db FILE] --date YYYY-MM-DD --out FILE",
    "pelagrin-data push [--db FILE] --to CONNINFO [--since YYYY-MM-DD] [--station ID]",
    "pelagrin-data pull --from CONNINFO --cruise ID --out FILE",
    "pelagrin-data distance [--db FILE] [--from YYYY-MM-DD] [--to YYYY-MM-DD] "
    "[--species CODE[,CODE]] [--area FILE.geojson] [--campaign FILE] --out FILE.csv",
    "pelagrin-data dwca [--db FILE] [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--eml FILE.json] "
    "[--skip-unknown] [--station ID] [--campaign FILE] --out FILE.zip",
};

// Looks for a help flag anywhere among the arguments, before the parser sees them.
// QCommandLineParser::process would otherwise print Qt's own help, without the synopsis, and exit.
// Checking first also lets help work alongside arguments that process would reject.
bool asksForHelp(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
            argument == QLatin1String("--help-all") || argument == QLatin1String("-?")) {
            return true;
        }
    }
    return false;
}

// The help: the synopsis, then Qt's description and options without its own usage line.
void showHelp(const QCommandLineParser& parser)
{
    // The first synopsis line gets "Usage: ", every following one "  or:  ", the form help2man
    // reads as alternative usages.
    QTextStream out(stdout);
    QString prefix = QStringLiteral("Usage: ");
    for (const char* line : synopsis) {
        out << prefix << line << "\n";
        prefix = QStringLiteral("  or:  ");
    }
    // Qt's help text starts with its own usage line. Cutting after the first newline drops it. If
    // there were no newline, indexOf gives -1, mid(0) keeps the whole text, and nothing is lost.
    const QString qtHelp = parser.helpText();
    out << qtHelp.mid(qtHelp.indexOf(QLatin1Char('\n')) + 1);
}

} // namespace

// Builds the options, serves help, parses the arguments and dispatches to the command whose name
// and argument count match. The chosen command's return value is the process's exit status.
int main(int argc, char* argv[])
{
    // The application object must exist before process(app) reads its arguments.
    QCoreApplication app(argc, argv);
    AppIdentity::apply();
    // From here on, until verbose is set after parsing, only fatal messages get through.
    // Diagnostics raised while the options are set up stay silent.
    qInstallMessageHandler(quietHandler);

    // Every command shares this one parser, so an option such as --from or --out carries a
    // different meaning for each command, and each command reads only the options it knows.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Exports Pelagrin's data to CSV, ESAS or GIS files, or imports an "
                       "observations CSV file.\n\n"
                       "Every command but import only reads the database: it opens it "
                       "read-only and refuses a file that is not a Pelagrin database (an "
                       "MBTiles or GeoPackage file, an empty or a text file), leaving it as it "
                       "was. export writes the settings, observations and log files of the Data "
                       "menu's export and prints their paths. import replaces every "
                       "observation with the records of FILE, after a backup export. report "
                       "writes the day report of a date (map, effort, species, charts, data "
                       "checks) as one HTML file. distance writes the distance-sampling table "
                       "(one row per on-effort sighting and per effort leg without one) "
                       "for R's Distance package and the like. dwca writes the survey as a "
                       "Darwin Core Archive for OBIS and GBIF (events, occurrences, "
                       "measurements, meta.xml, eml.xml).\n\n"
                       "Pelagrin's settings are read, and after an import its record number "
                       "goes on from the highest one imported, only when the database is "
                       "Pelagrin's own. With --db naming "
                       "another database they are left alone: the files go to the folder of "
                       "that database, and the settings file of such an export holds the "
                       "built-in settings.\n\n"
                       "push sends the rows to the programme archive (PostgreSQL with PostGIS) "
                       "under the station id, in one transaction; pushing again sends only "
                       "what changed. pull writes one cruise of the archive, every station's "
                       "rows, into a new database file. CONNINFO is a libpq connection string "
                       "or URI without a password: the password comes from PGPASSWORD, "
                       "~/.pgpass or a service file."));
    // Adds -h and --help (and, depending on platform and Qt version, -? and --help-all).
    // asksForHelp catches all four.
    parser.addHelpOption();
    // The default path shown in the help is the one used when --db is absent.
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("The database file (default: Pelagrin's own, %1).")
                          .arg(DataCommand::programDatabase()),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("out"),
         QStringLiteral("export: the folder of the files (default: the export "
                        "folder of Pelagrin's settings; with --db naming another "
                        "database, the folder of that database); esas, gis, "
                        "distance: the file to write (never one that exists); report: the HTML "
                        "file, dwca: the zip file (one that exists is replaced once the new one is "
                        "complete)."),
         QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("backup-dir"),
                      QStringLiteral("import: the folder of the backup export (default: the "
                                     "export folder, as for --out)."),
                      QStringLiteral("DIR")});
    parser.addOption(
        {QStringLiteral("campaign"),
         QStringLiteral("esas: the campaign file (JSON, see the sample "
                        "esasCampaign.json in the configuration folder); gis, distance: "
                        "takes its gap bound (default: that sample's, or 60 s)."),
         QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("check"),
                      QStringLiteral("esas: checks FILE against the ESAS table schemas and prints "
                                     "each problem with its line."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("format"),
                      QStringLiteral("gis: GPKG (the default), GPX, KML, GeoJSON or FlatGeobuf. "
                                     "GeoJSON and FlatGeobuf hold one layer a file: the "
                                     "observations go to --out, the other layers beside it "
                                     "(NAME_sightings, NAME_track, NAME_effort)."),
                      QStringLiteral("FORMAT")});
    parser.addOption({QStringLiteral("date"),
                      QStringLiteral("gis, check: only the rows of that local date; report: the "
                                     "local date reported."),
                      QStringLiteral("YYYY-MM-DD")});
    // --from and --to each take either a date or a connection string. Each command reads the
    // option as the one it needs, so the parser does no format checking.
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("check, distance, dwca: the first local date checked or "
                                     "exported; pull: the archive's connection string."),
                      QStringLiteral("YYYY-MM-DD|CONNINFO")});
    parser.addOption({QStringLiteral("to"),
                      QStringLiteral("check, distance, dwca: the last local date checked or "
                                     "exported; push: the archive's connection string."),
                      QStringLiteral("YYYY-MM-DD|CONNINFO")});
    parser.addOption({QStringLiteral("since"),
                      QStringLiteral("push: only the rows of this local date and later."),
                      QStringLiteral("YYYY-MM-DD")});
    parser.addOption({QStringLiteral("station"),
                      QStringLiteral("push: the station id of the rows (default: this "
                                     "installation's, for Pelagrin's own database); dwca: the "
                                     "first part of every identifier (default: this "
                                     "installation's)."),
                      QStringLiteral("ID")});
    parser.addOption({QStringLiteral("cruise"),
                      QStringLiteral("pull: the cruise (trip id) to pull."), QStringLiteral("ID")});
    parser.addOption({QStringLiteral("species"),
                      QStringLiteral("distance: only these species codes (default: every "
                                     "species)."),
                      QStringLiteral("CODE[,CODE]")});
    parser.addOption({QStringLiteral("area"),
                      QStringLiteral("distance: the survey area (GeoJSON polygons) whose name "
                                     "and area in km² the table gives."),
                      QStringLiteral("FILE.geojson")});
    parser.addOption({QStringLiteral("eml"),
                      QStringLiteral("dwca: the data set description, a JSON object with title, "
                                     "abstract, contactName, contactEmail, license (CC0-1.0 or "
                                     "CC-BY-4.0) and citation (default: the one the Data menu's "
                                     "export keeps)."),
                      QStringLiteral("FILE.json")});
    // A flag without a value name: only its presence counts.
    parser.addOption({QStringLiteral("skip-unknown"),
                      QStringLiteral("dwca: leaves out the sightings of species codes that have "
                                     "no scientific name, and names them (without it, such codes "
                                     "stop the export before anything is written).")});
    parser.addOption(
        {QStringLiteral("verbose"), QStringLiteral("Shows the log entries while working.")});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("export or import"));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("import: the CSV file"));
    // The first argument is the program itself and is skipped. Help returns 0 before process() can
    // fail on other arguments.
    if (asksForHelp(app.arguments().mid(1))) {
        showHelp(parser);
        return 0;
    }
    // Unknown options and missing option values end the program here, inside Qt, before any
    // command runs.
    parser.process(app);
    verbose = parser.isSet(QStringLiteral("verbose"));

    const QStringList arguments = parser.positionalArguments();
    // A --db given explicitly is used even if it names the program's own file. Commands that tell
    // the two apart compare paths themselves.
    const QString database = parser.isSet(QStringLiteral("db")) ? parser.value(QStringLiteral("db"))
                                                                : DataCommand::programDatabase();
    // value(0) gives an empty string when there is no positional argument, so no command matches
    // and the final error is printed.
    const QString command = arguments.value(0);
    for (const Command& known : commands) {
        // Both the name and the exact argument count must match. For example, "import" alone (1
        // argument) matches no entry.
        if (command == QLatin1String(known.name) && arguments.size() == known.arguments) {
            return known.run(parser, arguments, database);
        }
    }
    // Reached for an unknown command, a missing command, or a wrong count of positional arguments.
    // The exit status is whatever DataCommand::fail returns.
    return DataCommand::fail(QStringLiteral(
        "expected \"export\", \"import FILE\", \"esas\", \"gis\", \"check\", \"report\", "
        "\"push\", \"pull\", \"distance\" or \"dwca\"; see --help"));
}
