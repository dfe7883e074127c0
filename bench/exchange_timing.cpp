// Times the data exchange on a 60-day cruise next to the sqlite3 shell doing the
// same work: export of the observations (our three files vs `sqlite3 -csv` selecting
// the 40 columns), import of that export (vs `sqlite3 .import` into an empty table),
// and the review grid opening "all dates" with its first screenful of rows (time and
// resident memory it adds) and a shift-click selecting 60,000 of its rows.
// Prints each figure next to its baseline as a ratio.
#include "CruiseFixture.h"
#include "entry/GridDataModel.h"
#include "exchange/csv/ObservationExporter.h"
#include "exchange/csv/ObservationImporter.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096 / (1024 * 1024);
}

double sqliteShell(const QStringList& arguments, const QString& outputFile = QString())
{
    QProcess shell;
    if (!outputFile.isEmpty()) {
        shell.setStandardOutputFile(outputFile);
    }
    QElapsedTimer clock;
    clock.start();
    shell.start(QStringLiteral("sqlite3"), arguments);
    shell.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e6;
}

void report(const QString& what, double ours, double baseline, const QString& baselineName)
{
    out << what << ": " << QString::number(ours, 'f', 0) << " ms, " << baselineName << " "
        << QString::number(baseline, 'f', 0) << " ms, ratio "
        << QString::number(ours / baseline, 'f', 2) << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    const int rows = CruiseFixture::write(dir.filePath(QStringLiteral("cruise")), 60);
    out << "cruise: " << rows << " rows over 60 days" << Qt::endl;

    DatabaseConnection connection(dir.filePath(QStringLiteral("cruise")));
    DiagnosticLog log(connection);
    ObservationDatabase database(connection, log);
    AppSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    ObservationExporter exporter(connection, log, settings);

    QElapsedTimer clock;
    clock.start();
    const QStringList files = exporter.exportCSV(dir.filePath(QStringLiteral("export"))).value();
    const double exportMs = clock.nsecsElapsed() / 1e6;
    const QString select = QStringLiteral("SELECT ") +
                           ObservationSchema::columnsInCsvOrder().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM observations");
    const double shellExportMs = sqliteShell(
        {QStringLiteral("-csv"), QStringLiteral("-header"), connection.filePath(), select},
        dir.filePath(QStringLiteral("shell.csv")));
    report(QStringLiteral("export"), exportMs, shellExportMs, QStringLiteral("sqlite3 -csv"));

    // Import of our export into a fresh database.
    DatabaseConnection fresh(dir.filePath(QStringLiteral("fresh")));
    DiagnosticLog freshLog(fresh);
    ObservationDatabase freshDatabase(fresh, freshLog);
    freshDatabase.dbInit();
    ObservationExporter freshExporter(fresh, freshLog, settings);
    ObservationImporter importer(freshDatabase, freshLog, freshExporter);
    clock.restart();
    const StoreValue<int> imported =
        importer.importCSV(files.value(1), dir.filePath(QStringLiteral("backup")));
    const double importMs = clock.nsecsElapsed() / 1e6;
    fresh.close();
    DatabaseConnection empty(dir.filePath(QStringLiteral("empty")));
    {
        DiagnosticLog emptyLog(empty);
        ObservationDatabase(empty, emptyLog).dbInit();
    }
    const QString emptyFile = empty.filePath();
    empty.close();
    const double shellImportMs =
        sqliteShell({emptyFile, QStringLiteral(".import --csv --skip 1 ") + files.value(1) +
                                    QStringLiteral(" observations")});
    report(QStringLiteral("import (%1 rows)").arg(imported.value()), importMs, shellImportMs,
           QStringLiteral("sqlite3 .import"));

    const double before = residentMegabytes();
    GridDataModel grid(database);
    clock.restart();
    grid.getAllData(GridDataModel::allDates());
    // The window then shows its first screenful of rows.
    const int valuesRole = grid.roleNames().key("values");
    for (int row = 0; row < 40; ++row) {
        grid.data(grid.index(row), valuesRole);
    }
    const double gridMs = clock.nsecsElapsed() / 1e6;
    out << "grid, all dates: " << grid.count() << " rows in " << QString::number(gridMs, 'f', 0)
        << " ms (goal 500 ms, ratio " << QString::number(gridMs / 500, 'f', 2) << "), "
        << QString::number(residentMegabytes() - before, 'f', 0)
        << " MB more memory (goal 100 MB, ratio "
        << QString::number((residentMegabytes() - before) / 100, 'f', 2) << ")" << Qt::endl;

    // A shift-click from the first row over 60,000 rows, and over half as many: a range
    // selected in time linear in its length takes twice as long for twice the rows.
    const auto shiftClick = [&grid, &clock](int rows) {
        grid.setSingleGridRowSelected(0);
        clock.restart();
        grid.setGridRowSelectedRange(rows - 1);
        return clock.nsecsElapsed() / 1e6;
    };
    const double halfMs = shiftClick(30000);
    const double wholeMs = shiftClick(60000);
    out << "grid, shift-click over 60,000 rows: " << QString::number(wholeMs, 'f', 1)
        << " ms, over 30,000 rows " << QString::number(halfMs, 'f', 1) << " ms, ratio "
        << QString::number(wholeMs / halfMs, 'f', 2) << " (2 when linear, 4 when quadratic)"
        << Qt::endl;
    return 0;
}
