#include "LogGuard.h"
#include "map/MapHandler.h"
#include "Palette.h"
#include "shell/AppCore.h"
#include "shell/QmlRegistration.h"
#include "store/ObservationDatabase.h"

#include <memory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

// Gives the views under test the same core objects and component types as the
// program, started as on a first start, with their database and settings in a
// temporary folder.
class ViewTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        QmlRegistration::registerTypes();
        m_core = std::make_unique<AppCore>(m_hub, m_dir.path(), m_dir.filePath("settings.ini"));
        engine->rootContext()->setContextProperty(QStringLiteral("mapHandler"), &m_hub);
        m_guard = std::make_unique<LogGuard>(m_core->log());
        m_core->runStartupWork(); // with the sample configuration of a first start
        for (const auto& [name, object] : m_core->published()) {
            engine->rootContext()->setContextProperty(name, object);
        }
        engine->rootContext()->setContextProperty(QStringLiteral("appPalette"), &m_palette);
    }

    void cleanupTestCase()
    {
        m_guard.reset();
        m_core.reset();
    }

private:
    QTemporaryDir m_dir;
    PositionHub m_position{*LocationHandler::instance()};
    MapConfiguration m_mapConfiguration;
    MapHandler m_hub{m_position, m_mapConfiguration};
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<LogGuard> m_guard;
    Palette m_palette;
};

QUICK_TEST_MAIN_WITH_SETUP(pelagrin_views, ViewTestSetup)
#include "tst_qml.moc"
