/*
 * Starts the real program through AppStartup, with offline storage in a temporary folder, and
 * checks what the QML engine ends up holding: one main window, the map hub as a context property,
 * the database tables, the status cell, the distance-export dialog and the registered QML types.
 * Every in-process test starts in the same order: prepare the engine, put a LogGuard on the core's
 * log, then load. Two tests run a copy of the program or of the prep tool from a folder with no
 * widget module and expect it to exit with an error. A second class starts the prep tool itself,
 * and main runs both classes under one QGuiApplication.
 */
#include "LogGuard.h"
#include "map/MapHandler.h"
#include "MessageCapture.h"
#include "shell/AppCore.h"
#include "shell/AppStartup.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Runs a copy of a program in a folder with no widget module up to the root, until it
// ends; returns what it wrote, with its exit code in *exitCode.
static QString runWithoutWidgetModule(const QString& program, int* exitCode)
{
    // The temporary folder holds nothing but the copy, so a search for the widget module that
    // starts beside the copy finds nothing there; the folder and the copy are removed when dir
    // leaves scope, after the process has ended.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QFileInfo(program).fileName());
    // On a failed copy the message stands in for the output and *exitCode is left as the caller
    // set it, so a caller that starts from 0 fails its exit-code check and prints the message.
    if (!QFile::copy(program, copy)) {
        return QStringLiteral("cannot copy ") + program;
    }
    QProcess process;
    // Merged channels put the program's error messages into the same text as its normal output, in
    // the order they were written.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(copy, {});
    // The result of the wait is not checked; the exit status read next decides, and a crash gives
    // -1000, which callers reject together with 0.
    process.waitForFinished(60000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1000;
    return QString::fromLocal8Bit(process.readAll());
}

static QString programDirectory()
{
    // PELAGRIN_EXECUTABLE is the program's path from the build; its folder is the folder the tests
    // expect as an import path.
    return QFileInfo(QStringLiteral(PELAGRIN_EXECUTABLE)).absolutePath();
}

// Starts as the program does, with a guard on the core's log before the start-up
// work.
bool startGuarded(AppStartup& startup, QQmlApplicationEngine& engine,
                  std::unique_ptr<LogGuard>& guard)
{
    // The guard can be made only after prepare, because it needs the core's log, and it must exist
    // before load so that it covers the start-up work that load sets off.
    startup.prepare(engine, programDirectory());
    guard = std::make_unique<LogGuard>(startup.core()->log());
    return startup.load(engine);
}

class TestAppStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AppIdentity::apply(); }

    void normalStartLoadsTheMainWindow()
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage.path());
        // Made before start-up so that the lines printed while starting are captured.
        MessageCapture output;

        std::unique_ptr<LogGuard> guard;
        QVERIFY(startGuarded(startup, engine, guard));

        // The widget module lies beside the program in the build tree.
        const QStringList lines = output.lines();
        // indexOf matches whole lines, so the program folder must be printed on a line of its own,
        // and the tile-folder line must come after it.
        const qsizetype importLine = lines.indexOf(programDirectory());
        QVERIFY2(importLine >= 0, qPrintable(lines.join('\n')));
        const qsizetype folderLine = lines.indexOf("Tile Folder Location is: :/gui/offline_tiles/");
        QVERIFY2(folderLine > importLine, qPrintable(lines.join('\n')));
        QVERIFY(engine.importPathList().contains(programDirectory()));

        // Loading must give exactly one root object, the main window.
        QCOMPARE(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QCOMPARE(window->title(), QString("Pelagrin 3.0.0"));
        QCOMPARE(window->width(), 1280);
        QCOMPARE(window->height(), 800);
        QCOMPARE(engine.rootContext()->contextProperty("mapHandler").value<QObject*>(),
                 MapHandler::instance());

        // The window's start-up work created the database in the engine's storage folder.
        QSqlQuery query(startup.core()->database().connection().open().value());
        // sqlite_master lists tables and indexes, so a count of 3 means that all three named
        // objects exist.
        QVERIFY(query.exec("SELECT count(*) FROM sqlite_master WHERE name IN "
                           "('observations', 'log', 'observation_id_key')"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 3);

        // The status cell follows the INFO messages.
        auto* status = window->findChild<QObject*>("statusCell");
        QVERIFY(status);
        // Before any new message, the status cell shows the log's current message text.
        QCOMPARE(status->property("text").toString(), startup.core()->log().messageText());
        // Calls logger by name on the context object, as QML would; an INFO message must replace
        // the status text.
        QMetaObject::invokeMethod(
            engine.rootContext()->contextProperty("diagnosticLog").value<QObject*>(), "logger",
            Q_ARG(QString, "INFO"), Q_ARG(QString, "hello"));
        QCOMPARE(status->property("text").toString(), QString("hello"));
    }

    // Data menu, "Export distance-sampling table...": the dialog's fields reach the export
    // and its first line reaches the status line.
    void theDistanceDialogWritesTheTable()
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage.path());
        std::unique_ptr<LogGuard> guard;
        QVERIFY(startGuarded(startup, engine, guard));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QVERIFY(window);
        QObject* dialog = window->findChild<QObject*>("exportDistanceDialog");
        QVERIFY(dialog);
        QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
        // The dates span ten days, and the species and area fields are left blank.
        for (const auto& [field, text] : {std::pair{"distanceFromField", "2026-07-01"},
                                          {"distanceToField", "2026-07-10"},
                                          {"distanceSpeciesField", ""},
                                          {"distanceAreaField", ""}}) {
            QObject* input = window->findChild<QObject*>(field);
            QVERIFY2(input, field);
            QVERIFY(input->setProperty("text", QString::fromLatin1(text)));
        }
        QObject* exchange =
            engine.rootContext()->contextProperty("distanceExchange").value<QObject*>();
        QVERIFY(exchange);
        // The string-based SIGNAL form is used because exchange is known here only as a QObject.
        QSignalSpy finished(exchange, SIGNAL(exportFinished(bool, QString)));
        QObject* button = window->findChild<QObject*>("distanceExportButton");
        QVERIFY(button);
        // Emits the button's clicked signal, as a press would.
        QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
        // The export reports its end through exportFinished, so the test waits up to a minute for
        // it.
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        // The signal's second argument is the path of the written file.
        QVERIFY(QFileInfo::exists(finished.first().at(1).toString()));
        auto* status = window->findChild<QObject*>("statusCell");
        QVERIFY(status);
        // The storage folder is fresh and holds no observations, so the first line reports samples
        // 0.
        QVERIFY2(status->property("text").toString().startsWith(
                     "distance-sampling table written: samples 0 ("),
                 qPrintable(status->property("text").toString()));
        QObject* result = window->findChild<QObject*>("distanceResult");
        QVERIFY(result && result->property("text").toString().contains("left out: "));
    }

    void viewsShareOneHubAndOwnTheirFileObjects()
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage.path());
        std::unique_ptr<LogGuard> guard;
        QVERIFY(startGuarded(startup, engine, guard));

        // Built with the same engine, so the types and the mapHandler context property set up by
        // the start are visible to the inline QML.
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import FileIO 1.0
            Item {
                FileIO { id: first; source: "a.json" }
                FileIO { id: second }
                property var firstFile: first
                property var secondFile: second
                property var hub: mapHandler
            })",
                          QUrl());
        // create returns nullptr on error, and the component's errorString is then printed;
        // unique_ptr deletes the view at the end of the test.
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        auto* first = view->property("firstFile").value<QObject*>();
        auto* second = view->property("secondFile").value<QObject*>();
        // Two FileIO objects are distinct, one per declaration, while hub must be the one
        // MapHandler instance.
        QVERIFY(first && second && first != second);
        QCOMPARE(first->property("source").toString(), QString("a.json"));
        QCOMPARE(second->property("source").toString(), QString());
        QCOMPARE(view->property("hub").value<QObject*>(), MapHandler::instance());
    }

    // The six component types keep their module and type names at version 1.0.
    void everyRegisteredTypeKeepsItsImportName()
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage.path());
        std::unique_ptr<LogGuard> guard;
        QVERIFY(startGuarded(startup, engine, guard));

        QQmlComponent component(&engine);
        // All six modules are imported at 1.0; five types are made in a list of objects and
        // MapView as a visual child.
        component.setData(R"(
            import QtQuick
            import FileIO 1.0
            import UdpTcpHandler 1.0
            import SerialPortManager 1.0
            import Pelagrin.MapView 1.0
            import Pelagrin.OfflineMap 1.0
            import PelagrinPrepHandler 1.0
            Item {
                property list<QtObject> made: [FileIO {}, UdpTcpHandler {}, SerialPortManager {},
                                               OfflineMap {}, PelagrinPrepHandler {}]
                readonly property int madeCount: made.length
                MapView {}
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        // All five listed objects were created.
        QCOMPARE(view->property("madeCount").toInt(), 5);
        // MapView must be the only QQuickItem found below the root.
        QCOMPARE(view->findChildren<QQuickItem*>().size(), 1);
    }

    void clearingTheDataResetsTheRecordNumber()
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage.path());
        std::unique_ptr<LogGuard> guard;
        QVERIFY(startGuarded(startup, engine, guard));

        // Any value other than 0 would do; 41 makes the reset visible.
        startup.core()->settings().setRecord(41);
        QVERIFY(startup.core()->database().clearData().ok());
        QCOMPARE(startup.core()->settings().record(), 0);
    }

    void programWithoutItsWidgetModuleLeavesWithAnError()
    {
        int exitCode = 0;
        const QString output =
            runWithoutWidgetModule(QStringLiteral(PELAGRIN_EXECUTABLE), &exitCode);
        // A non-zero code that is not -1000 means the program ended by itself with an error rather
        // than crashing.
        QVERIFY2(exitCode != 0 && exitCode != -1000, qPrintable(output));
        QVERIFY2(output.contains("the main window could not be created from qrc:/gui/main.qml"),
                 qPrintable(output));
        // The search ended at the root, which was written first, then the tile folder.
        const QStringList lines = output.split('\n');
        // QDir::rootPath is a whole printed line, so the search must reach the root and print it
        // before the tile-folder line.
        const qsizetype rootLine = lines.indexOf(QDir::rootPath());
        QVERIFY2(rootLine >= 0, qPrintable(output));
        QVERIFY(lines.indexOf("Tile Folder Location is: :/gui/offline_tiles/") > rootLine);
    }
};

// The tile-preparation tool finds the same widget module and opens its window.
class TestPrepStartup : public QObject
{
    Q_OBJECT

private slots:
    void startsBesideItsWidgetModule()
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(PELAGRIN_PREP_EXECUTABLE), {});
        QVERIFY(tool.waitForStarted(10000));
        // A tool that cannot make its window exits within this time, so still running after 1.5 s
        // is taken as the window being up.
        QTest::qWait(1500);
        QCOMPARE(tool.state(), QProcess::Running); // the window is up and waits for the user
        // The tool waits for the user and never ends by itself, so it is killed; its output is
        // read only after it has finished.
        tool.kill();
        tool.waitForFinished(5000);
        const QString output = QString::fromLocal8Bit(tool.readAll());
        // The tool's own folder must appear as a printed line, as the program's does.
        QVERIFY2(output.split('\n').contains(
                     QFileInfo(QStringLiteral(PELAGRIN_PREP_EXECUTABLE)).absolutePath()),
                 qPrintable(output));
        QVERIFY2(!output.contains("cannot start"), qPrintable(output));
    }

    void withoutItsWidgetModuleItLeaves()
    {
        int exitCode = 0;
        const QString output =
            runWithoutWidgetModule(QStringLiteral(PELAGRIN_PREP_EXECUTABLE), &exitCode);
        QVERIFY2(exitCode != 0 && exitCode != -1000, qPrintable(output));
        QVERIFY(output.contains(
            "the main window could not be created from qrc:/PelagrinPrep/main.qml"));
    }
};

int main(int argc, char* argv[])
{
    // Windows and QML need a QGuiApplication, so one is made for both classes.
    QGuiApplication app(argc, argv);
    TestAppStartup startup;
    TestPrepStartup prep;
    // Both classes always run, and the bitwise OR of their results is non-zero if either one
    // failed.
    return QTest::qExec(&startup, argc, argv) | QTest::qExec(&prep, argc, argv);
}
#include "tst_AppStartup.moc"
