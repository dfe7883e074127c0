#include "TileHttpServer.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every stored tile as "zoom/column/tile_row/md5 of its bytes", one a line, sorted, and
// the metadata entries as "name=value" lines, as Python's sqlite3 module reads them.
const char* const pythonReadBack = R"(
import hashlib, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for name, value in sorted(db.execute('SELECT name, value FROM metadata')):
    print('%s=%s' % (name, value))
for z, x, row, data in sorted(db.execute('SELECT * FROM tiles')):
    print('%d/%d/%d/%s' % (z, x, row, hashlib.md5(data).hexdigest()))
)";

const char* const pythonIntegrity = R"(
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute('PRAGMA integrity_check').fetchone()[0],
      db.execute('SELECT count(*) FROM tiles').fetchone()[0])
)";

QString md5Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

} // namespace

// PelagrinPrep --download --out FILE.mbtiles, the real program against a tile server on
// loopback, its file read back by GDAL and by Python's sqlite3 module.
class TestPrepMbtilesDownload : public QObject
{
    Q_OBJECT

    struct Run
    {
        int code = -1;
        QString out;
        QString err;
    };

    TileHttpServer server;

    QStringList downloadArguments(const QString& box, const QString& zooms, const QString& out)
    {
        return {"--download", box, "--zoom",    zooms,
                "--out",      out, "--service", server.urlTemplate()};
    }

    // Runs the tool while this process keeps serving tiles; with killAt, kills it (as kill -9
    // does) once its progress reaches that tile.
    Run run(const QStringList& arguments, int killAt = 0)
    {
        QProcess tool;
        QString out;
        connect(&tool, &QProcess::readyReadStandardOutput, this, [&] {
            while (tool.canReadLine()) {
                const QString line = QString::fromUtf8(tool.readLine());
                out += line;
                if (killAt > 0 && line.section('/', 0, 0).toInt() >= killAt) {
                    tool.kill();
                }
            }
        });
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(PELAGRIN_PREP_EXECUTABLE, arguments);
        if (!finished.wait(90000)) {
            tool.kill();
        }
        out += QString::fromUtf8(tool.readAllStandardOutput());
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, out,
                QString::fromUtf8(tool.readAllStandardError())};
    }

    static QString output(const QString& program, const QStringList& arguments, int* code)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(60000);
        *code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    static QString python(const char* script, const QString& path)
    {
        int code = -1;
        const QString out = output("python3", {"-c", script, path}, &code);
        return code == 0 ? out : QStringLiteral("python3 failed: ") + out;
    }

    // The tiles the server was asked for, as the read-back script prints them: each at
    // its TMS row with the bytes the server sent.
    QStringList servedTiles() const
    {
        QStringList tiles;
        for (const QString& path : server.requestedPaths()) {
            const QStringList parts = path.split('/'); // "", "tile", z, y, x
            const int z = parts.at(2).toInt();
            const int y = parts.at(3).toInt();
            const int x = parts.at(4).toInt();
            tiles << QString("%1/%2/%3/%4")
                         .arg(z)
                         .arg(x)
                         .arg((1 << z) - 1 - y)
                         .arg(md5Of(TileHttpServer::tilePng(z, x, y)));
        }
        tiles.sort();
        return tiles;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable("gdalinfo").isEmpty() ||
            QStandardPaths::findExecutable("python3").isEmpty()) {
            QSKIP("gdalinfo and Python's sqlite3 module read the file back");
        }
        QVERIFY(server.listen());
    }

    void init() { server.clearRequests(); }

    // Around the Pribilof Islands at zoom 4 to 6, and the world tile; a second run over
    // the same box fetches nothing.
    void aBoxIntoOneFileThatGdalReads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("pribilofs.mbtiles");
        const QStringList arguments = downloadArguments("58,55,-168,-172", "4-6", path);
        const Run first = run(arguments);
        QCOMPARE(first.code, 0);
        QVERIFY2(
            first.out.endsWith(QString("fetched 11, already present 0, failed 0 (%1)\n").arg(path)),
            qPrintable(first.out));

        const QStringList lines = python(pythonReadBack, path).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.mid(0, 7),
                 QStringList({"attribution=127.0.0.1",
                              "bounds=-172.000000,55.000000,-168.000000,58.000000", "format=png",
                              "maxzoom=6", "minzoom=0", "name=pribilofs", "type=baselayer"}));
        QCOMPARE(server.requestedPaths().size(), 11);
        QCOMPARE(lines.mid(7), servedTiles());

        int code = -1;
        const QString gdal = output("gdalinfo", {path}, &code);
        QCOMPARE(code, 0);
        // Zoom 6 holds one column and two rows of tiles around the box.
        for (const char* line : {"Driver: MBTiles/MBTiles", "Size is 182, 248", "minzoom=0",
                                 "maxzoom=6", "ZOOM_LEVEL=6"}) {
            QVERIFY2(gdal.contains(line), qPrintable(QString(line) + " in\n" + gdal));
        }

        // Under 56.5 N, 170 W GDAL finds the colour the server gave zoom 6, column 1, row 19.
        const QString pixel =
            output("gdallocationinfo", {"-valonly", "-wgs84", path, "-170", "56.5"}, &code);
        const QColor served = QImage::fromData(TileHttpServer::tilePng(6, 1, 19)).pixelColor(0, 0);
        QCOMPARE(pixel.split('\n', Qt::SkipEmptyParts),
                 QStringList({QString::number(served.red()), QString::number(served.green()),
                              QString::number(served.blue()), "255"}));

        server.clearRequests();
        const Run second = run(arguments);
        QCOMPARE(second.code, 0);
        QVERIFY2(second.out.endsWith(
                     QString("fetched 0, already present 11, failed 0 (%1)\n").arg(path)),
                 qPrintable(second.out));
        QVERIFY(server.requestedPaths().isEmpty());
    }

    // Tiles the service fails are told as for a folder, with exit status 1; the file keeps
    // the others, and the next run fetches just the failed ones.
    void failedTilesAreFetchedByTheNextRun()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("world.mbtiles");
        const QStringList arguments = downloadArguments("80,-80,170,-170", "1", path);
        server.fail("/tile/1/1/0", TileHttpServer::Failure::NotFound);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::ServerError);
        const Run first = run(arguments);
        server.fail("/tile/1/1/0", TileHttpServer::Failure::None);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::None);
        QCOMPARE(first.code, 1);
        QVERIFY2(first.err.startsWith("PelagrinPrep: Download finished with 2 of 5 tiles failed; "
                                      "the first failure: the tile of zoom 1, column 0, row 1: "),
                 qPrintable(first.err));
        QCOMPARE(python(pythonIntegrity, path), QString("ok 3\n"));

        server.clearRequests();
        const Run second = run(arguments);
        QCOMPARE(second.code, 0);
        QCOMPARE(server.requestedPaths(), QStringList({"/tile/1/1/0", "/tile/1/0/1"}));
        QCOMPARE(python(pythonIntegrity, path), QString("ok 5\n"));
    }

    // Killed part-way, the tool leaves a file that SQLite finds sound and GDAL opens, with
    // the tiles of the batches it stored; the next run fetches only the rest.
    void aKilledDownloadLeavesAValidFileThatTheNextRunCompletes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bering.mbtiles");
        const QStringList arguments = downloadArguments("62,54,-150,-170", "2-9", path);
        const int total = 939;
        const Run killed = run(arguments, 600);
        QCOMPARE(killed.code, -1);
        const QStringList check = python(pythonIntegrity, path).split(' ');
        QCOMPARE(check.first(), QString("ok"));
        const int kept = check.last().toInt();
        QVERIFY2(kept >= 512 && kept < total, qPrintable(check.last()));
        int code = -1;
        const QString gdal = output("gdalinfo", {path}, &code);
        QVERIFY2(code == 0 && gdal.contains("Driver: MBTiles/MBTiles"), qPrintable(gdal));

        server.clearRequests();
        const Run next = run(arguments);
        QCOMPARE(next.code, 0);
        QVERIFY2(next.out.endsWith(QString("fetched %1, already present %2, failed 0 (%3)\n")
                                       .arg(total - kept)
                                       .arg(kept)
                                       .arg(path)),
                 qPrintable(next.out.right(200)));
        QCOMPARE(server.requestedPaths().size(), total - kept);
        QCOMPARE(python(pythonIntegrity, path), QString("ok %1\n").arg(total));
    }
};

QTEST_GUILESS_MAIN(TestPrepMbtilesDownload)
#include "tst_PrepMbtilesDownload.moc"
