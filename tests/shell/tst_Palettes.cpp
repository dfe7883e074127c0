#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "LogGuard.h"
#include "Palette.h"
#include "PaletteSteps.h"
#include "shell/AppCore.h"
#include "shell/AppStartup.h"
#include "shell/PaletteSwitch.h"
#include "store/AppSettings.h"

#include <functional>
#include <memory>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a screen on a dark bridge may show at night: dim red alone. A pixel passes when
// its green and blue are nil (a trace of 8 allowed for smoothing) and its red is at most
// 0xd0; white, grey, blue, green and any bright colour fail.
bool allowedAtNight(QRgb pixel)
{
    return qGreen(pixel) <= 8 && qBlue(pixel) <= 8 && qRed(pixel) <= 0xd0;
}

// At dusk: nothing brighter than mid-grey in any channel.
bool allowedAtDusk(QRgb pixel)
{
    return qRed(pixel) <= 0x80 && qGreen(pixel) <= 0x80 && qBlue(pixel) <= 0x80;
}

// The first pixel of the frame that the rule refuses, described, or empty when none.
QString firstRefused(const QImage& frame, const std::function<bool(QRgb)>& allowed)
{
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    int refused = 0;
    QString first;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (!allowed(line[x])) {
                if (refused++ == 0) {
                    first =
                        QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(QColor(line[x]).name());
                }
            }
        }
    }
    return refused == 0 ? QString()
                        : QStringLiteral("%1 pixels refused, first %2").arg(refused).arg(first);
}

} // namespace

// The colour schemes on the real main window: every frame of the window, a dialog, a
// menu, the review grid and the map in Night and Dusk, and Day back as it was.
class tst_Palettes : public QObject
{
    Q_OBJECT

    struct RunningWindow
    {
        QTemporaryDir storage;
        AppStartup startup;
        QQmlApplicationEngine engine;
        QQuickWindow* window = nullptr;
        std::unique_ptr<LogGuard> guard;

        // Starts as the program does, with the given scheme kept from the last run and,
        // when asked, the sample hotkeys without their F9.
        bool start(const QString& keptScheme = QString(), bool hotkeysWithoutF9 = false)
        {
            const QString settingsFile = storage.filePath("settings.ini");
            if (!keptScheme.isEmpty()) {
                AppSettings(settingsFile).setPaletteScheme(keptScheme);
            }
            if (hotkeysWithoutF9) {
                QFile sample(QStringLiteral(":/sample-config/hotkeys.json"));
                QJsonObject keys;
                if (sample.open(QIODevice::ReadOnly)) {
                    keys = QJsonDocument::fromJson(sample.readAll()).object();
                }
                keys.remove(QStringLiteral("F9"));
                QFile hotkeys(storage.filePath("hotkeys.json"));
                if (keys.isEmpty() || !hotkeys.open(QIODevice::WriteOnly) ||
                    hotkeys.write(QJsonDocument(keys).toJson()) <= 0) {
                    return false;
                }
                hotkeys.close();
                AppSettings(settingsFile).setShortcutsFilename(hotkeys.fileName());
            }
            engine.setOfflineStoragePath(storage.path());
            startup.prepare(engine, QFileInfo(PELAGRIN_EXECUTABLE).absolutePath(), settingsFile);
            guard = std::make_unique<LogGuard>(startup.core()->log());
            if (!startup.load(engine)) {
                return false;
            }
            window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            return window && QTest::qWaitForWindowExposed(window);
        }

        QWindow* modeChooser() const
        {
            for (QWindow* other : QGuiApplication::topLevelWindows()) {
                if (other->objectName() == QLatin1String("modeChooser") && other->isVisible()) {
                    return other;
                }
            }
            return nullptr;
        }

        QString scheme() const { return startup.core()->paletteSwitch().scheme(); }
        QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }

        // The built-in world map is drawn at the window's centre (land or sea).
        QColor mapCentre() const
        {
            const QImage frame = window->grabWindow();
            return frame.pixelColor(QPoint(frame.width() * 800 / 1280, frame.height() * 500 / 800));
        }

        // The drop-down menu of the tool-bar button labelled text.
        QObject* toolBarMenu(const QString& text) const
        {
            const QList<QQuickItem*> items = window->findChildren<QQuickItem*>();
            for (QQuickItem* candidate : items) {
                if (candidate->property("text").toString() == text &&
                    candidate->property("menu").isValid()) {
                    return candidate->property("menu").value<QObject*>();
                }
            }
            return nullptr;
        }

        // Frames of the window: alone, with a menu open, with the Settings dialog, with
        // the help, with the review grid (one stored observation in it); each popup is
        // closed again.
        void framesOfEveryView(QList<QPair<QString, QImage>>& frames)
        {
            frames << qMakePair(QStringLiteral("main window"), window->grabWindow());
            QObject* menu = toolBarMenu(QStringLiteral("Data"));
            if (QMetaObject::invokeMethod(menu, "open")) {
                QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), 5000);
                frames << qMakePair(QStringLiteral("Data menu"), window->grabWindow());
                QMetaObject::invokeMethod(menu, "close");
            }
            const QList<QPair<const char*, QString>> dialogs{
                {"settingsDialog", QStringLiteral("Settings dialog")},
                {"helpDialog", QStringLiteral("help")},
            };
            for (const auto& [name, label] : dialogs) {
                QObject* dialog = window->findChild<QObject*>(name);
                if (dialog && QMetaObject::invokeMethod(dialog, "open")) {
                    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), 5000);
                    frames << qMakePair(label, window->grabWindow());
                    QMetaObject::invokeMethod(dialog, "close");
                    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), 5000);
                }
            }
            if (QMetaObject::invokeMethod(window, "chooseRecords", Q_ARG(QVariant, "all dates"))) {
                QObject* grid = window->findChild<QObject*>("gridDataDialog");
                QTRY_VERIFY_WITH_TIMEOUT(grid->property("opened").toBool(), 5000);
                frames << qMakePair(QStringLiteral("review grid"), window->grabWindow());
                QMetaObject::invokeMethod(grid, "close");
                QTRY_VERIFY_WITH_TIMEOUT(!grid->property("visible").toBool(), 5000);
            }
        }

        void storeOneObservation()
        {
            startup.core()->userFields().setSpecies(QStringLiteral("NOFU"));
            startup.core()->lifecycle().submitObs();
        }
    };

    static void verifyFrames(const QList<QPair<QString, QImage>>& frames,
                             const std::function<bool(QRgb)>& allowed)
    {
        QStringList shown;
        for (const auto& [what, frame] : frames) {
            shown << what;
        }
        QCOMPARE(shown.join(", "), QStringLiteral("main window, Data menu, Settings dialog, help, "
                                                  "review grid"));
        for (const auto& [what, frame] : frames) {
            frame.save(QStringLiteral(PELAGRIN_BINARY_DIR "/palette-%1.png").arg(what));
            QVERIFY(!frame.isNull());
            const QString refused = firstRefused(frame, allowed);
            QVERIFY2(refused.isEmpty(), qPrintable(what + QStringLiteral(": ") + refused));
        }
    }

private slots:
    // F9 steps Day, Dusk, Night, Dusk, Day on the running window, the tool-bar button
    // alike, and the published colours are the scheme's.
    void f9AndTheButtonStepTheScheme()
    {
        RunningWindow w;
        QVERIFY(w.start(QString(), true));
        w.modeChooser()->close();
        w.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        QCOMPARE(w.scheme(), PaletteSteps::day);
        Palette* palette = w.startup.palette();
        const QStringList expected{"Dusk", "Night", "Dusk", "Day", "Dusk"};
        QStringList seen;
        for (int i = 0; i < expected.size(); ++i) {
            QTest::keyClick(w.window, Qt::Key_F9);
            seen << w.scheme();
            QCOMPARE(palette->scheme(), w.scheme());
            for (const QString& role : Palette::roles()) {
                QCOMPARE(palette->value(role).value<QColor>(), Palette::colour(w.scheme(), role));
            }
        }
        QCOMPARE(seen, expected);
        QQuickItem* button = w.item("paletteButton");
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Dusk"));
        QTest::mouseClick(w.window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, 4)).toPoint());
        QCOMPARE(w.scheme(), PaletteSteps::night);
        QCOMPARE(button->property("text").toString(), QStringLiteral("Night"));
        // The click left the keyboard with the main window: the hotkeys still key.
        QVERIFY(w.window->activeFocusItem() == nullptr ||
                !w.window->activeFocusItem()->inherits("QQuickTextInput"));
    }

    // Where the hotkey file gives F9 a meaning (the sample's distance bin OFF-TX), the key
    // keeps it in every scheme; the button steps the scheme.
    void aHotkeyOnF9KeepsItsMeaning()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        w.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        QQuickItem* button = w.item("paletteButton");
        QVERIFY(button);
        for (const char* scheme : {"Day", "Dusk", "Night"}) {
            QCOMPARE(w.scheme(), QString::fromLatin1(scheme));
            w.startup.core()->userFields().setBin(QString());
            QTest::keyClick(w.window, Qt::Key_F9);
            QCOMPARE(w.startup.core()->userFields().bin(), QStringLiteral("OFF-TX"));
            QCOMPARE(w.scheme(), QString::fromLatin1(scheme));
            QTest::mouseClick(w.window, Qt::LeftButton, {},
                              button->mapToScene(QPointF(button->width() / 2, 4)).toPoint());
        }
        QCOMPARE(w.scheme(), PaletteSteps::dusk);
    }

    // Started in Night (kept from the last run): the mode chooser, the window, a menu,
    // the dialogs, the review grid and the red map hold dim red alone.
    void nightHoldsNothingButDimRed()
    {
        RunningWindow w;
        QVERIFY(w.start(PaletteSteps::night));
        QWindow* chooser = w.modeChooser();
        QVERIFY(chooser);
        auto* chooserWindow = qobject_cast<QQuickWindow*>(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooserWindow));
        const QString chooserRefused = firstRefused(chooserWindow->grabWindow(), allowedAtNight);
        QVERIFY2(chooserRefused.isEmpty(), qPrintable(chooserRefused));
        chooser->close();
        w.storeOneObservation();
        // The world map's land or sea, dimmed to red.
        QTRY_VERIFY2(QList<QColor>({QColor(84, 0, 0), QColor(72, 0, 0)}).contains(w.mapCentre()),
                     qPrintable(w.mapCentre().name()));
        QList<QPair<QString, QImage>> frames;
        w.framesOfEveryView(frames);
        verifyFrames(frames, allowedAtNight);
    }

    // Dusk: no channel above mid-grey anywhere; the map dimmed. Back to Day (through
    // Night and Dusk) every sampled colour is the bright one of before.
    void duskIsDimAndDayComesBack()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        w.storeOneObservation();
        const QList<QColor> mapColours{QColor(0xe8, 0xe2, 0xcc), QColor(0xa9, 0xc8, 0xdc)};
        QTRY_VERIFY(mapColours.contains(w.mapCentre()));
        QList<QPair<QString, QImage>> day;
        w.framesOfEveryView(day);

        w.startup.core()->paletteSwitch().step();
        QCOMPARE(w.scheme(), PaletteSteps::dusk);
        QTRY_VERIFY(QList<QColor>({QColor(0x74, 0x71, 0x66), QColor(0x54, 0x64, 0x6e)})
                        .contains(w.mapCentre()));
        QList<QPair<QString, QImage>> dusk;
        w.framesOfEveryView(dusk);
        verifyFrames(dusk, allowedAtDusk);

        for (const char* next : {"Night", "Dusk", "Day"}) {
            w.startup.core()->paletteSwitch().step();
            QCOMPARE(w.scheme(), QString::fromLatin1(next));
        }
        QTRY_VERIFY(mapColours.contains(w.mapCentre()));
        QList<QPair<QString, QImage>> dayAgain;
        w.framesOfEveryView(dayAgain);
        QCOMPARE(dayAgain.size(), day.size());
        // The frames as they were, but for the countdown and the time in the status line.
        QQuickItem* footer = w.item("statusCell");
        QVERIFY(footer);
        const int footerTop =
            int(footer->mapToScene(QPointF(0, 0)).y() * day.first().second.devicePixelRatio());
        for (int i = 0; i < day.size(); ++i) {
            const QImage before = day.at(i).second.copy(0, 0, day.at(i).second.width(), footerTop);
            const QImage after =
                dayAgain.at(i).second.copy(0, 0, dayAgain.at(i).second.width(), footerTop);
            QVERIFY2(before == after, qPrintable(day.at(i).first));
        }
        QCOMPARE(w.startup.palette()->value("formBackground").value<QColor>(), QColor("lightblue"));
    }
};

QTEST_MAIN(tst_Palettes)
#include "tst_Palettes.moc"
