// Times the start of the logger, from the composition root to the first frame of the
// main window after its start-up work (database, today's list, review grid, map
// markers), with an empty database and with a 60-day cruise: one that ended yesterday
// (the size of the database alone) and one that goes on today (today's 300 observations
// and 4,500 track points shown as well). Prints the medians and their ratios to the
// empty start (goal: at most 1.2).
#include "CruiseFixture.h"
#include "shell/AppStartup.h"
#include "store/AppIdentity.h"

#include <algorithm>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Copies the offline storage folder of a prepared database, so that every start finds
// the files as a fresh start would.
bool copyFolder(const QString& from, const QString& to)
{
    QDir source(from);
    QDir().mkpath(to);
    for (const QFileInfo& entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !copyFolder(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// One start in a fresh copy of the storage folder; milliseconds to the first frame.
double timeOneStart(const QString& preparedStorage, const QString& work)
{
    const QString storage = work + QStringLiteral("/storage");
    copyFolder(preparedStorage, storage);
    QElapsedTimer clock;
    clock.start();
    bool framed = false;
    {
        AppStartup startup;
        QQmlApplicationEngine engine;
        engine.setOfflineStoragePath(storage);
        startup.prepare(engine, QCoreApplication::applicationDirPath(),
                        work + QStringLiteral("/settings.ini"));
        if (!startup.load(engine) || engine.rootObjects().isEmpty()) {
            return -1.0;
        }
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QObject::connect(window, &QQuickWindow::frameSwapped, [&framed] { framed = true; });
        while (!framed && clock.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        for (QWindow* other : QGuiApplication::topLevelWindows()) {
            other->close();
        }
        QCoreApplication::processEvents();
        return framed ? elapsed : -1.0;
    }
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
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

    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty"));
    const QString ended = dir.filePath(QStringLiteral("ended"));
    const QString ongoing = dir.filePath(QStringLiteral("ongoing"));
    QDir().mkpath(empty);
    const int rows = CruiseFixture::write(ended, 60, QDate::currentDate().addDays(-60));
    CruiseFixture::write(ongoing, 60, QDate::currentDate().addDays(-59));

    const int runs = 7;
    QList<double> emptyTimes;
    QList<double> endedTimes;
    QList<double> ongoingTimes;
    timeOneStart(empty, dir.filePath(QStringLiteral("warm-up"))); // loads the views once
    for (int run = 0; run < runs; ++run) {
        emptyTimes << timeOneStart(empty, dir.filePath(QStringLiteral("e%1").arg(run)));
        endedTimes << timeOneStart(ended, dir.filePath(QStringLiteral("y%1").arg(run)));
        ongoingTimes << timeOneStart(ongoing, dir.filePath(QStringLiteral("t%1").arg(run)));
    }
    if (emptyTimes.contains(-1.0) || endedTimes.contains(-1.0) || ongoingTimes.contains(-1.0)) {
        QTextStream(stderr) << "the main window did not show" << Qt::endl;
        return 1;
    }
    const double emptyMedian = median(emptyTimes);
    const double endedMedian = median(endedTimes);
    const double ongoingMedian = median(ongoingTimes);
    out << "start-up to the first frame (median of " << runs << "): empty database "
        << QString::number(emptyMedian, 'f', 1) << " ms" << Qt::endl
        << "  60-day cruise of " << rows << " rows that ended yesterday "
        << QString::number(endedMedian, 'f', 1) << " ms, ratio "
        << QString::number(endedMedian / emptyMedian, 'f', 2) << " (goal 1.2)" << Qt::endl
        << "  the same cruise going on today (today's rows shown) "
        << QString::number(ongoingMedian, 'f', 1) << " ms, ratio "
        << QString::number(ongoingMedian / emptyMedian, 'f', 2) << Qt::endl;
    return 0;
}
