/*
 * Builds each kind of file that is not a proper database and points both the GIS and the
 * day-report export at it. Each export must refuse with the same one-line reason, log that reason
 * behind its own prefix, and write nothing. A SHA-256 of the file taken before and after shows it
 * was left untouched. The log gets a database of its own, so nothing is written to the refused
 * file. The basemap case needs gdal_translate on the PATH and is skipped without it.
 */
#include "entry/DayReportExchange.h"
#include "entry/GisExchange.h"
#include "LogGuard.h"
#include "map/GeoJsonParser.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The Data menu's exports that read beside the window refuse a database file that is not a
// Pelagrin database as pelagrin-data does, with the same one line, and leave it as it was.
class TestExchangeRefusal : public QObject
{
    Q_OBJECT

    static QByteArray sha256(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened hashes to an empty array.
        return file.open(QIODevice::ReadOnly)
                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                   : QByteArray();
    }

    // The file of the kind: an MBTiles basemap made by GDAL, an empty or a text file.
    static QString fileOf(const QTemporaryDir& dir, const QString& kind)
    {
        if (kind == "mbtiles") {
            // A plain green 256 by 256 picture is enough: only the database GDAL builds around it
            // matters.
            QImage picture(256, 256, QImage::Format_RGB32);
            picture.fill(Qt::green);
            const QString png = dir.filePath("world.png");
            const QString path = dir.filePath("world.mbtiles");
            const QString edge = QStringLiteral("20037508.342789244");
            QProcess gdal;
            // The picture's corners are set to minus and plus edge on both axes in EPSG:3857, and
            // -q keeps GDAL quiet.
            gdal.start("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:3857", "-a_ullr",
                                          "-" + edge, edge, edge, "-" + edge, png, path});
            // Any failure returns an empty path: a picture that would not save, a tool that ran
            // longer than 60 s, or a non-zero exit code. The test then fails on the path check.
            return picture.save(png) && gdal.waitForFinished(60000) && gdal.exitCode() == 0
                       ? path
                       : QString();
        }
        QFile file(dir.filePath(kind + ".sqlite"));
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        // The empty kind writes zero bytes, and the text kind writes one line of prose. Both get a
        // .sqlite name.
        file.write(kind == "text" ? "survey notes\n" : "");
        return file.fileName();
    }

private slots:
    void refusedAsTheToolRefusesIt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("MBTiles made by GDAL") << "mbtiles"
                                              << "it has no observations table";
        QTest::newRow("empty file") << "empty"
                                    << "the file is empty";
        QTest::newRow("text file") << "text"
                                   << "not an SQLite database";
    }

    void refusedAsTheToolRefusesIt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Only the basemap case needs the external tool. The other rows run anywhere.
        if (kind == "mbtiles" && QStandardPaths::findExecutable("gdal_translate").isEmpty()) {
            QSKIP("GDAL writes the basemap");
        }
        QTemporaryDir dir;
        const QString file = fileOf(dir, kind);
        // An empty path means the file could not be made, so the test stops here instead of
        // checking a refusal.
        QVERIFY(!file.isEmpty());
        const QByteArray before = sha256(file);
        // The log on a database of its own: the refused file is never opened for writing.
        const DatabaseConnection logConnection(dir.filePath("log"));
        DiagnosticLog log(logConnection);
        LogGuard guard(log);
        const DatabaseConnection connection = DatabaseConnection::ofFile(file);
        ObservationDatabase database(connection, log);
        AppSettings settings(dir.filePath("settings.ini"));
        settings.setExportDirName(dir.filePath("export"));
        GeoJsonParser parser(log);
        // The expected refusal is the file path, a fixed sentence, and the row's reason.
        const QString refusal = file + " is not a Pelagrin database: " + reason;

        GisExchange gis({database, settings, log, dir.filePath("config")});
        // The logged error is the refusal behind the export's own prefix, and resultText holds the
        // bare refusal.
        guard.expectError("error in exportGis: " + refusal);
        QVERIFY(!gis.exportGis("GPKG", ""));
        QCOMPARE(gis.resultText(), refusal);
        DayReportExchange report({database, settings, log, parser, dir.filePath("config")});
        guard.expectError("error in makeReport: " + refusal);
        // A valid date is passed, so the refusal can only come from the file.
        QVERIFY(!report.makeReport("2026-12-16"));
        QCOMPARE(report.resultText(), refusal);

        QVERIFY2(guard.clean(), guard.report().constData());
        // Unchanged bytes show that neither export opened the file for writing.
        QCOMPARE(sha256(file), before);
        // Neither export created a file in the export folder.
        QCOMPARE(QDir(dir.filePath("export")).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestExchangeRefusal)
#include "tst_ExchangeRefusal.moc"
