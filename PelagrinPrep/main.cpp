// PelagrinPrep: the tile browser and downloader that fills a tile folder for the
// logger before a cruise; with --download it fills one without a window.
#include "DownloadCommand.h"
#include "PrepStartup.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QTimer>
#include <QTranslator>

namespace {

QStringList argumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

int runDownload(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains("--help") || arguments.contains("-h")) {
        std::fputs(qPrintable(DownloadCommand::usage()), stdout);
        return 0;
    }
    QString error;
    const std::optional<DownloadCommand::Options> options =
        DownloadCommand::parse(arguments, &error);
    if (!options) {
        std::fputs(qPrintable(QStringLiteral("PelagrinPrep: %1\n").arg(error)), stderr);
        return 2;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    return DownloadCommand::run(*options, out, err);
}

// The first translation of the user's languages that loads, if the tool ships any.
void installTranslation(QGuiApplication& app)
{
    auto* translator = new QTranslator(&app);
    for (const QString& language : QLocale::system().uiLanguages()) {
        const QString name = QLocale(language).name();
        if (translator->load(QStringLiteral(":/i18n/PelagrinPrep_") + name)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
}

// The service of --service, if given, for the browser too.
QString serviceArgument(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf("--service");
    return at >= 0 ? arguments.value(at + 1) : QString();
}

} // namespace

int main(int argc, char* argv[])
{
    // Where the tool keeps its settings (the tile service, say).
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane Inc."));
    QCoreApplication::setApplicationName(QStringLiteral("PelagrinPrep"));
    if (DownloadCommand::isRequested(argumentsOf(argc, argv))) {
        return runDownload(argc, argv);
    }
    QGuiApplication app(argc, argv);
    PrepStartup startup(TileService(TileService::chosenTemplate(serviceArgument(app.arguments()))));
    installTranslation(app);

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [](QObject* object, const QUrl& url) {
            if (!object && url == PrepStartup::mainWindow) {
                qCritical().noquote() << QStringLiteral("PelagrinPrep cannot start: the main "
                                                        "window could not be created from ") +
                                             url.toString();
                QTimer::singleShot(0, [] { QCoreApplication::exit(-1); });
            }
        },
        Qt::QueuedConnection);
    startup.load(engine, QCoreApplication::applicationDirPath());
    return QGuiApplication::exec();
}
