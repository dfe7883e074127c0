// Times the review grid of the real main window opening "all dates" of a 60-day
// cruise: from the request to the first frame that shows the "Choose Records" dialog
// with its rows. Saves that frame as a screenshot (the first argument, or
// review-grid-cruise.png in the working folder).
#include "CruiseFixture.h"
#include "entry/GridDataModel.h"
#include "shell/AppCore.h"
#include "shell/AppStartup.h"
#include "store/AppIdentity.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    AppIdentity::apply();
    QTextStream out(stdout);
    const QString screenshot =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("review-grid-cruise.png");

    QTemporaryDir dir;
    const int rows = CruiseFixture::write(dir.path(), 60);
    AppStartup startup;
    QQmlApplicationEngine engine;
    engine.setOfflineStoragePath(dir.path());
    startup.prepare(engine, QCoreApplication::applicationDirPath(),
                    dir.filePath(QStringLiteral("settings.ini")));
    if (!startup.load(engine) || engine.rootObjects().isEmpty()) {
        QTextStream(stderr) << "the main window did not load" << Qt::endl;
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    waitFor([window] { return window->isExposed(); }, 5000);
    for (QWindow* other : QGuiApplication::topLevelWindows()) {
        if (other->objectName() == QLatin1String("modeChooser")) {
            other->close();
        }
    }
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("gridDataDialog"));
    bool framed = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window,
                     [&] { framed = dialog != nullptr && dialog->property("opened").toBool(); });

    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(window, "chooseRecords", Q_ARG(QVariant, GridDataModel::allDates()));
    const bool shown = waitFor([&framed] { return framed; }, 30000);
    const double openMs = clock.nsecsElapsed() / 1e6;
    if (!shown) {
        QTextStream(stderr) << "the review grid did not open" << Qt::endl;
        return 1;
    }
    window->grabWindow().save(screenshot);
    out << "review grid window, all dates: " << startup.core()->grid().count() << " of " << rows
        << " rows shown in " << QString::number(openMs, 'f', 0) << " ms (goal 500 ms, ratio "
        << QString::number(openMs / 500, 'f', 2) << "); screenshot " << screenshot << Qt::endl;
    return 0;
}
