/*
 * Runs the built PelagrinPrep executable with --download against a TileHttpServer in this process,
 * then checks its stdout, stderr, exit status, the tile files it writes and the paths the server
 * was asked for. run() starts the tool with the tile-service variable under the test's control and
 * waits while the event loop keeps serving. The server listens once in initTestCase and is shared
 * by all slots, so slots clear its request log and reset any failure they set. Status 0 means
 * every tile is present, 1 that some tiles failed, and 2 that the command line was refused before
 * anything was fetched.
 */
#include "TileHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// PelagrinPrep --download run as a script runs it over SSH, against a tile server on
// loopback.
class TestPrepDownload : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 when the tool did not exit normally, for example when it was killed after the
        // timeout.
        int code = -1;
        QString out;
        QString err;
    };

    TileHttpServer server;

    // Runs the tool while this process keeps serving tiles.
    Run run(const QStringList& arguments, const QByteArray& environmentService = QByteArray())
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // An inherited service variable would otherwise steer the tool; the variable is set only
        // when a test passes one.
        environment.remove("PELAGRIN_TILE_SERVICE");
        if (!environmentService.isEmpty()) {
            environment.insert("PELAGRIN_TILE_SERVICE", environmentService);
        }
        tool.setProcessEnvironment(environment);
        // The spy exists before start, so a quick exit is not missed; its wait runs the event loop
        // that lets the server answer.
        QSignalSpy finished(&tool, &QProcess::finished);
        tool.start(PELAGRIN_PREP_EXECUTABLE, arguments);
        if (!finished.wait(60000)) {
            tool.kill();
        }
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardOutput()),
                QString::fromUtf8(tool.readAllStandardError())};
    }

private slots:
    void initTestCase() { QVERIFY(server.listen()); }

    void aBeringSeaBoxAcross180()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("bering");
        // Zoom 2 to 3 across longitude 180: 2 + 2 columns in one row, plus the world tile.
        const Run first = run({"--download", "62,58,-175,172", "--zoom", "2-3", "--out", out,
                               "--service", server.urlTemplate()});
        QCOMPARE(first.code, 0);
        QCOMPARE(first.out, QString("1/5\n2/5\n3/5\n4/5\n5/5\n"
                                    "fetched 5, already present 0, failed 0 (%1)\n")
                                .arg(out));
        // Files are named by zoom, column and row: columns 7 and 0 of zoom 3 lie on either side of
        // longitude 180, both in row 2.
        QVERIFY(QFile::exists(QDir(out).filePath("osm_100-l-3-3-7-2.png")));
        QVERIFY(QFile::exists(QDir(out).filePath("osm_100-l-3-3-0-2.png")));

        // Again, with the service from the environment: nothing to fetch.
        server.clearRequests();
        // No --service here, so the tile service comes only from PELAGRIN_TILE_SERVICE.
        const Run second = run({"--download", "62,58,-175,172", "--zoom", "2-3", "--out", out},
                               server.urlTemplate().toUtf8());
        QCOMPARE(second.code, 0);
        QVERIFY(second.out.endsWith("fetched 0, already present 5, failed 0 (" + out + ")\n"));
        // Tiles already on disk are counted as present, not requested again.
        QVERIFY(server.requestedPaths().isEmpty());
    }

    // A service that answers 404 or 500 for some tiles, or cannot be reached at all: the
    // summary counts them, one line on stderr says how many failed and why the first did.
    void failedTilesMakeItFail_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("failure");
        // The box 80,-80,170,-170 at zoom 1 takes all 4 tiles plus the world tile, and the server
        // fails two of them; the first failure named is server path /tile/1/1/0, which is zoom 1,
        // column 0, row 1.
        QTest::newRow("some tiles missing or failing")
            << true << "fetched 3, already present 0, failed 2"
            << "Download finished with 2 of 5 tiles failed; the first failure: "
               "osm_100-l-3-1-0-1.png: ";
        // With nothing listening every tile fails, and the first one named is the zoom 0 tile.
        QTest::newRow("service unreachable")
            << false << "fetched 0, already present 0, failed 5"
            << "Download finished with 5 of 5 tiles failed; the first failure: "
               "osm_100-l-3-0-0-0.png: ";
    }

    void failedTilesMakeItFail()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, summary);
        QFETCH(QString, failure);
        QTemporaryDir dir;
        QString service = server.urlTemplate();
        if (!reachable) {
            // This server is destroyed when the block ends, so its port then refuses connections.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            service = QString("http://127.0.0.1:%1/tile/{z}/{y}/{x}").arg(closed.serverPort());
        }
        // Server paths run zoom/row/column; the failures are cleared after the run so later slots
        // get every tile.
        server.fail("/tile/1/1/0", TileHttpServer::Failure::NotFound);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::ServerError);
        const Run result = run({"--download", "80,-80,170,-170", "--zoom", "1", "--out", dir.path(),
                                "--service", service});
        server.fail("/tile/1/1/0", TileHttpServer::Failure::None);
        server.fail("/tile/1/0/1", TileHttpServer::Failure::None);
        QCOMPARE(result.code, 1);
        QVERIFY2(result.out.endsWith(summary + " (" + dir.path() + ")\n"), qPrintable(result.out));
        QVERIFY2(result.err.startsWith("PelagrinPrep: " + failure), qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
        // A download with failed tiles must not report that it completed.
        QVERIFY(!result.err.contains("Download Complete"));
        if (reachable) {
            // The first failure's reason follows its name: the HTTP reason for a 404, the socket
            // error when the connection is refused.
            QVERIFY2(result.err.contains("Not Found"), qPrintable(result.err));
        } else {
            QVERIFY2(result.err.contains("refused"), qPrintable(result.err));
        }
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("three numbers") << QStringList{"--download", "62,58,-175", "--zoom", "2"}
                                       << "--download needs NORTH,SOUTH,EAST,WEST";
        QTest::newRow("a word") << QStringList{"--download", "62,58,-175,west", "--zoom", "2"}
                                << "--download needs NORTH,SOUTH,EAST,WEST";
        QTest::newRow("north below south")
            << QStringList{"--download", "52,66,-157,162", "--zoom", "4-6"}
            << "the box cannot be downloaded: NORTH (52) lies south of SOUTH (66)";
        QTest::newRow("latitude beyond 90")
            << QStringList{"--download", "95,58,-175,172", "--zoom", "2"}
            << "the box cannot be downloaded: NORTH and SOUTH must lie between -90 and 90";
        QTest::newRow("longitude beyond 180")
            << QStringList{"--download", "62,58,-175,190", "--zoom", "2"}
            << "the box cannot be downloaded: EAST and WEST must lie between -180 and 180";
        QTest::newRow("not a number") << QStringList{"--download", "nan,58,-175,172", "--zoom", "2"}
                                      << "the box cannot be downloaded: a side of the box is not";
        QTest::newRow("zoom backwards")
            << QStringList{"--download", "62,58,-175,172", "--zoom", "5-3"}
            << "--zoom needs MIN-MAX";
        QTest::newRow("zoom too deep")
            << QStringList{"--download", "62,58,-175,172", "--zoom", "3-25"}
            << "--zoom needs MIN-MAX";
        QTest::newRow("service without place holders")
            << QStringList{"--download", "62,58,-175,172", "--zoom",
                           "3",          "--service",      "http://127.0.0.1/tiles"}
            << "is not an http(s) URL with {z}, {y} and {x}";
    }

    // One line on stderr, status 2, and nothing downloaded: no request, no folder.
    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString out = dir.filePath("tiles");
        server.clearRequests();
        // Every row but the last lacks --service; the running server is added so the refusal comes
        // from the named argument alone.
        if (!arguments.contains("--service")) {
            arguments << "--service" << server.urlTemplate();
        }
        const Run result = run(arguments + QStringList{"--out", out});
        QCOMPARE(result.code, 2);
        QVERIFY(result.out.isEmpty());
        QVERIFY2(result.err.startsWith("PelagrinPrep: ") && result.err.contains(message),
                 qPrintable(result.err));
        QCOMPARE(result.err.count('\n'), 1);
        QVERIFY(server.requestedPaths().isEmpty());
        // A refused command line must not create the output folder.
        QVERIFY(!QFileInfo::exists(out));
    }

    void noFolder()
    {
        // Neither --out nor --service is given, and the missing folder is the error reported.
        const Run result = run({"--download", "62,58,-175,172", "--zoom", "3"});
        QCOMPARE(result.code, 2);
        QCOMPARE(result.err, QString("PelagrinPrep: --out needs the tile folder\n"));
    }

    void helpListsTheDownload()
    {
        const Run help = run({"--help"});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains("--download NORTH,SOUTH,EAST,WEST --zoom MIN-MAX --out DIR"));
        QVERIFY(help.out.contains("--service URL_TEMPLATE"));
    }
};

// No GUI application object is created; the tests drive a child process and the loopback server.
QTEST_GUILESS_MAIN(TestPrepDownload)
#include "tst_PrepDownload.moc"
