/*
 * Runs the real main window offscreen, as the program starts it, and drives it with mouse clicks,
 * key presses and wheel turns, to check what the observer sees and what lands in the database.
 * RunningWindow wraps one start: it points the storage at a temporary folder, runs AppStartup's
 * prepare() and load(), and puts a LogGuard on the core's log between the two so that start-up
 * entries are judged too. The free helpers find items by name inside delegates, judge whether an
 * item is wholly inside a scrolling page, and turn the wheel or type as a user would. Tests read
 * state back through the core, QML properties, or SQL on the core's database.
 */
#include "entry/DayReportExchange.h"
#include "entry/EntrySession.h"
#include "entry/GridDataModel.h"
#include "entry/HotkeyEngine.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/ObservationModel.h"
#include "entry/SurveyForm.h"
#include "exchange/gis/GisExporter.h"
#include "exchange/gis/GisFormat.h"
#include "LogGuard.h"
#include "map/MapHandler.h"
#include "map/TilePackageMap.h"
#include "position/PositionHub.h"
#include "shell/AppCore.h"
#include "shell/AppStartup.h"
#include "shell/CountdownTimer.h"
#include "shell/SettingsEditor.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationRow.h"
#include "store/ObservationSchema.h"
#include "store/PlatformPaths.h"

#include <memory>
#include <QColor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QJSValue>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The real main window, started as the program starts it.
struct RunningWindow
{
    // Default home of the offline storage and the settings file. It is removed with the struct, so
    // each start begins with empty storage.
    QTemporaryDir storage;
    AppStartup startup;
    QQmlApplicationEngine engine;
    // Set by start() from the engine's first root object. It stays null when loading fails.
    QQuickWindow* window = nullptr;
    // Made in start(), once prepare() has run. Before that it is null.
    std::unique_ptr<LogGuard> guard;
    // ERROR entries the start-up work is expected to write.
    QStringList expectedErrors;

    // Starts as the program does, with the guard on the core's log before the
    // start-up work. Database and settings lie in the window's own folder unless
    // given.
    bool start(const QString& storagePath = QString(), const QString& settingsFile = QString())
    {
        engine.setOfflineStoragePath(storagePath.isEmpty() ? storage.path() : storagePath);
        startup.prepare(engine, QFileInfo(PELAGRIN_EXECUTABLE).absolutePath(),
                        settingsFile.isEmpty() ? storage.filePath("settings.ini") : settingsFile);
        // Made after prepare() and before load(), so entries written while the QML loads are
        // judged as well.
        guard = std::make_unique<LogGuard>(startup.core()->log());
        // Registered before load(), because the start-up work may write these entries at once. An
        // expectError after load() would come too late for them.
        for (const QString& error : expectedErrors) {
            guard->expectError(error);
        }
        if (!startup.load(engine)) {
            return false;
        }
        // The first root object is taken as the main window. A failed cast leaves window null, and
        // start() then returns false.
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        return window && QTest::qWaitForWindowExposed(window);
    }

    // Started, the start-up mode chooser closed and the main window active: ready for keys.
    bool startForKeying()
    {
        // Short-circuits: without a running window, modeChooser() is not asked.
        QWindow* chooser = start() ? modeChooser() : nullptr;
        if (chooser == nullptr) {
            return false;
        }
        // The chooser is closed and the main window activated, so the key clicks that follow reach
        // the main window and not the chooser.
        chooser->close();
        window->requestActivate();
        return QTest::qWaitForWindowActive(window);
    }

    // A left click at the middle of an item, as the observer clicks it.
    void click(QQuickItem* item) const
    {
        // QVERIFY returns from this helper on a null item. The click is then skipped, and the test
        // is marked failed.
        QVERIFY(item);
        // The item's centre is mapped to scene coordinates, which are the window's own, before the
        // click is sent there.
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    QWindow* modeChooser() const
    {
        // The chooser is a top-level window of its own, found by object name. A hidden one is not
        // returned, so null means it was closed or never shown.
        for (QWindow* other : QGuiApplication::topLevelWindows()) {
            if (other->objectName() == QLatin1String("modeChooser") && other->isVisible()) {
                return other;
            }
        }
        return nullptr;
    }

    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(name); }
    // A field of the main window's own forms (the edit dialogs hold the same forms).
    QQuickItem* field(const char* name) const
    {
        // The user form is searched before the survey form. The first match wins, so a name found
        // in both gives the user form's field.
        for (const char* form : {"mainUserFields", "mainSurveyFields"}) {
            if (QQuickItem* found = item(form)->findChild<QQuickItem*>(name)) {
                return found;
            }
        }
        return nullptr;
    }

    // The species as the core's user form holds it, which may differ from what the screen shows
    // while an update is pending.
    QString species() const { return startup.core()->userFields().species(); }
};

// Takes the URLs handed to the system's browser.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Every URL handed over, in order, for the test to compare.
    QList<QUrl> opened;

public slots:
    // A slot, so QDesktopServices can call it by name once it is set as the URL handler.
    void open(const QUrl& url) { opened << url; }
};

// The item of that name among the items shown under root (delegates included, which
// findChild does not reach).
static QQuickItem* visualChild(QQuickItem* root, const QString& name)
{
    // Depth first through childItems, the visual tree. The first match in that order is returned,
    // so with two items of one name the earlier branch wins.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = visualChild(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Whether item is shown and wholly inside scroller, the scrolling page that holds it.
static bool inSight(QQuickItem* scroller, QQuickItem* item)
{
    // Both rectangles are in scene coordinates, so a page nested inside other items compares
    // correctly. The item must lie wholly inside: a row clipped at the edge does not count.
    const QRectF shown = scroller->mapRectToScene(scroller->boundingRect());
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    return item->isVisible() && shown.contains(rect);
}

// Turns the mouse wheel over scroller, as the observer does, until item is in sight.
static void wheelIntoSight(QWindow* window, QQuickItem* scroller, QQuickItem* item)
{
    const QPointF middle =
        scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
    // At most 40 turns, so an item that can never come into sight ends the loop instead of hanging
    // the test. Each turn decides its direction anew from where the item's top-left now lies
    // against the page's middle: below scrolls down by one notch, a delta of -120, and above
    // scrolls up by +120.
    for (int turn = 0; turn < 40 && !inSight(scroller, item); ++turn) {
        const bool below = item->mapToScene(QPointF(0, 0)).y() > middle.y();
        // The event carries both the scene and the global position. Sent to the window, it reaches
        // whatever item lies under the page's middle.
        QWheelEvent wheel(middle, window->mapToGlobal(middle), QPoint(),
                          QPoint(0, below ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
        // A short wait lets the page move before the next check.
        QTest::qWait(20);
    }
}

// Types the text key by key, as the observer does.
static void typeInto(QWindow* window, const char* text)
{
    // One key click per character, with no modifier.
    for (const char* key = text; *key; ++key) {
        QTest::keyClick(window, *key);
    }
}

class TestMainWindowView : public QObject
{
    Q_OBJECT

private slots:
    // Applied once for the whole run, before the first window starts.
    void initTestCase() { AppIdentity::apply(); }

    // A first start installs the sample hotkeys into the default path, shows the mode chooser and
    // titles the window. After 300 ms for the first frames, one grab of the window is checked
    // pixel by pixel: the column colours, the map in the centre and the footer cells. The grab is
    // also saved beside the build, for a look by hand.
    void firstStartShowsTheWindowWithTheSampleConfiguration()
    {
        RunningWindow w;
        QVERIFY(w.start());
        QVERIFY(QFile::exists(PlatformPaths::defaultPath("config/hotkeys.json")));
        QVERIFY(w.modeChooser());
        QCOMPARE(w.window->title(), QString("Pelagrin 3.0.0"));

        QTest::qWait(300);
        const QImage image = w.window->grabWindow();
        QVERIFY(!image.isNull());
        image.save(QStringLiteral(PELAGRIN_BINARY_DIR "/main-window-offscreen.png"));
        // A grab is in device pixels, so scene points are scaled by the ratio. At a ratio of 2,
        // the window point (5, 730) is read at (10, 1460).
        const qreal dpr = image.devicePixelRatio();
        auto colourAt = [&](QQuickItem* item, qreal x, qreal y) {
            const QPointF p = item->mapToScene(QPointF(x, y)) * dpr;
            return image.pixelColor(p.toPoint());
        };
        auto colourOfWindowAt = [&](qreal x, qreal y) {
            return image.pixelColor(QPointF(x * dpr, y * dpr).toPoint());
        };
        // Light blue left column, light green right column; in the centre the built-in world
        // map (land or sea), since the tile folder of a first start is empty.
        QCOMPARE(colourOfWindowAt(5, 790 - 60), QColor("lightblue"));
        QCOMPARE(colourOfWindowAt(1280 - 5, 400), QColor("lightgreen"));
        // The centre is read from a fresh grab on each try, since the map may draw after the first
        // frame. Either the land or the sea colour passes.
        QTRY_VERIFY(QList<QColor>({QColor(0xe8, 0xe2, 0xcc), QColor(0xa9, 0xc8, 0xdc)})
                        .contains(w.window->grabWindow().pixelColor(
                            QPointF(800 * dpr, 500 * dpr).toPoint())));
        // Footer: grey status, green countdown, red position without fixes.
        QQuickItem* status = w.item("statusCell");
        QQuickItem* countdown = w.item("countdownCell");
        QQuickItem* latitude = w.item("latitudeCell");
        QVERIFY(status && countdown && latitude);
        QCOMPARE(colourAt(status, 2, 2), QColor("lightgrey"));
        QCOMPARE(colourAt(countdown, 2, 2), QColor("#55ff55"));
        QCOMPARE(colourAt(latitude, 2, 2), QColor("#ff5555"));
        // The widest position fits its cells whole, and the read-outs do not overlap.
        LocationHandler::Location farthest;
        farthest.latitude = -89.999999;
        farthest.longitude = -179.999999;
        farthest.timestamp = QDateTime::currentSecsSinceEpoch();
        LocationHandler::instance()->locationReceived(farthest);
        QQuickItem* longitude = w.item("longitudeCell");
        QVERIFY(longitude);
        for (QQuickItem* cell : {latitude, longitude}) {
            // The first child of each cell is taken as its label.
            QQuickItem* label = cell->childItems().first();
            // Waits until the label shows the new fix, known by its leading minus.
            QTRY_VERIFY(label->property("text").toString().startsWith("-"));
            QVERIFY2(!label->property("truncated").toBool(),
                     qPrintable(label->property("text").toString()));
            // The text's width plus its left padding must fit inside the cell.
            QVERIFY(label->property("contentWidth").toReal() +
                        label->property("leftPadding").toReal() <=
                    cell->width());
        }
        const QList<QQuickItem*> cells{status, countdown, latitude, longitude};
        // The cells are listed left to right. Each must end at or before the next one's start, so
        // none overlaps its neighbour.
        for (qsizetype i = 1; i < cells.size(); ++i) {
            const QRectF before = cells.at(i - 1)->mapRectToScene(cells.at(i - 1)->boundingRect());
            const QRectF after = cells.at(i)->mapRectToScene(cells.at(i)->boundingRect());
            QVERIFY(before.right() <= after.left());
        }
        // Judged last, so the entries written by every step above count.
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // The status line's GPS cell and the tool bar's GPS indicator follow the fix's quality:
    // green for a good fix, amber for a high HDOP; the text fits whole.
    void theFixQualityIsInSight()
    {
        RunningWindow w;
        QVERIFY(w.start());
        QQuickItem* cell = w.item("gpsCell");
        QQuickItem* indicator = w.item("gpsIndicator");
        QVERIFY(cell && indicator);
        QQuickItem* label = cell->childItems().first();
        // The indicator's background is an item of its own, reached through a property. Its colour
        // is compared with the cell's.
        QQuickItem* background = indicator->property("background").value<QQuickItem*>();
        QVERIFY(background);
        // The text up to the age, which the clock moves on.
        const auto shows = [&](const QString& text, const QColor& colour) {
            // QTRY waits for the text, since the fix reaches the label through the event loop. The
            // colours are then read at once.
            QTRY_VERIFY2(label->property("text").toString().startsWith(text), qPrintable(text));
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(text));
            QCOMPARE(cell->property("color").value<QColor>(), colour);
            QCOMPARE(background->property("color").value<QColor>(), colour);
        };
        LocationHandler::Location fix;
        fix.latitude = 57.1;
        fix.longitude = -170.2;
        fix.satellites = 12;
        fix.hdop = 0.9;
        fix.fixQuality = 1;
        // Twelve satellites, HDOP 0.9 and fix quality 1: the window shows this in green.
        LocationHandler::instance()->locationReceived(fix);
        shows("12 sat, HDOP 0.9, ", QColor("#55ff55"));
        // Only the HDOP changes, to 28.9, and both colours turn orange.
        fix.hdop = 28.9;
        LocationHandler::instance()->locationReceived(fix);
        shows("12 sat, HDOP 28.9, ", QColor("orange"));
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // Keys act as hotkeys while no text field holds the keyboard, and as typing inside one. Escape
    // hands them back to the hotkeys.
    void hotkeysStopWhileATextFieldHasTheKeyboard()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close(); // closed by other means: edit mode, no GPS source
        w.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w.window));

        // A is a typing key of the sample hotkeys, so the species reads A.
        QTest::keyClick(w.window, Qt::Key_A);
        QTRY_COMPARE(w.species(), QString("A")); // a typing key of the sample hotkeys

        QQuickItem* species = w.field("speciesInput");
        species->forceActiveFocus();
        // End puts the cursor after the A, so the typed B lands after it and gives AB.
        QTest::keyClick(w.window, Qt::Key_End);
        QTest::keyClick(w.window, Qt::Key_B); // typed into the field, not a hotkey
        QTRY_COMPARE(w.species(), QString("AB"));
        // The count reads 1 after B, as it did before it.
        QCOMPARE(w.startup.core()->userFields().count(), QString("1"));

        // Escape takes the focus from the field, so C is a hotkey again and appends as A did.
        QTest::keyClick(w.window, Qt::Key_Escape);
        QVERIFY(!species->hasActiveFocus());
        QTest::keyClick(w.window, Qt::Key_C);
        QTRY_COMPARE(w.species(), QString("ABC"));

        // A focused drop-down leaves the hotkeys on.
        w.field("beaufortInput")->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_D);
        QTRY_COMPARE(w.species(), QString("ABCD"));
    }

    // Ctrl+1 then 3 and 0 key NOFU with a count of 30, and Return stores the row and clears the
    // form. With the species field focused, the same keys type into it instead, and Return there
    // stores nothing. In the comments field they type the comment, and Return there stores a row
    // holding only that comment.
    void keyedObservationIsStoredFromTheRealWindow()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        // Reads the user rows in insert order as species|count|comments. A null column reads as an
        // empty string.
        auto storedRows = [&w] {
            QSqlQuery query(w.startup.core()->database().connection().open().value());
            query.exec("SELECT species, count, comments FROM observations WHERE type = 'USER' "
                       "ORDER BY rowid");
            QStringList rows;
            while (query.next()) {
                rows << query.value(0).toString() + "|" + query.value(1).toString() + "|" +
                            query.value(2).toString();
            }
            return rows;
        };

        // Ctrl+1 is the sample's Northern Fulmar key.
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_0);
        QTRY_COMPARE(w.species(), QString("NOFU"));
        QCOMPARE(w.startup.core()->userFields().count(), QString("30"));
        QTest::keyClick(w.window, Qt::Key_Return);
        // The empty third part is the comment the form did not hold.
        QTRY_COMPARE(storedRows(), QStringList({"NOFU|30|"}));
        QCOMPARE(w.species(), QString());
        QCOMPARE(w.startup.core()->userFields().count(), QString());

        // The same keys in the species field type text; Return stays in the field.
        w.field("speciesInput")->forceActiveFocus();
        // Ctrl+1 adds nothing to the text. Only 3 and 0 land, so the species reads 30.
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_0);
        QTest::keyClick(w.window, Qt::Key_Return);
        // A fixed wait, since the check is that nothing is stored, and QTRY cannot wait for
        // something not to happen.
        QTest::qWait(50);
        QCOMPARE(w.species(), QString("30"));
        QCOMPARE(storedRows().size(), 1);
        // Escape leaves the field, and the form is cleared so the next part starts empty.
        QTest::keyClick(w.window, Qt::Key_Escape);
        w.startup.core()->userFields().clear();

        // In the comments field they type text too; Return there stores the comment.
        w.field("commentsInput")->forceActiveFocus();
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_0);
        // A fixed wait again: the check is that the species stays empty.
        QTest::qWait(50);
        QCOMPARE(w.species(), QString());
        QCOMPARE(w.startup.core()->userFields().comments(), QString("30"));
        QCOMPARE(storedRows().size(), 1);
        QTest::keyClick(w.window, Qt::Key_Return);
        // The second row has no species and no count, only the comment 30.
        QTRY_COMPARE(storedRows(), QStringList({"NOFU|30|", "||30"}));
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // A flock id made from the observation's date and time shows whole in its field,
    // and the field stays inside the form's column.
    void flockIdFieldShowsTheWholeId()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier); // stamps the observation
        QTest::keyClick(w.window, Qt::Key_F, Qt::ControlModifier); // flock on
        QQuickItem* field = w.field("flockIdInput");
        QVERIFY(field && field->isVisible());
        // Waits until the id holds at least 19 characters, enough for a date and a time of day.
        QTRY_VERIFY(field->property("text").toString().size() >= 19);
        // The text plus both paddings must fit the field's width, so no part of the id is scrolled
        // out of view.
        QVERIFY2(field->property("contentWidth").toReal() +
                         field->property("leftPadding").toReal() +
                         field->property("rightPadding").toReal() <=
                     field->width(),
                 qPrintable(field->property("text").toString()));
        QQuickItem* form = w.item("mainUserFields");
        // The field's right edge, in scene coordinates, must not pass the form's right edge.
        QVERIFY(field->mapToScene(QPointF(field->width(), 0)).x() <=
                form->mapToScene(QPointF(form->width(), 0)).x());
    }

    // A database that refuses the row: the status line shows the error in red and the
    // form keeps the sighting; Return stores it once the database takes it.
    void aRefusedSaveShowsInTheStatusLine()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        // A trigger on the core's own database makes every insert fail with the message "disk I/O
        // error".
        QSqlQuery refuse(w.startup.core()->database().connection().open().value());
        QVERIFY(refuse.exec("CREATE TRIGGER refuse BEFORE INSERT ON observations "
                            "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
        // Registered before the key, since the failed save writes this ERROR entry.
        w.guard->expectError("error in submitObs: disk I/O error");

        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_Return);
        QQuickItem* status = w.item("statusCell");
        // The status turns to its error colour. Its text starts with the message, and more may
        // follow.
        QTRY_COMPARE(status->property("color").value<QColor>(), QColor("#cc0000"));
        QVERIFY2(
            status->property("text").toString().startsWith("error in submitObs: disk I/O error"),
            qPrintable(status->property("text").toString()));
        // The form still holds the species, so nothing keyed is lost.
        QCOMPARE(w.species(), QString("NOFU"));
        w.window->grabWindow().save(
            QStringLiteral(PELAGRIN_BINARY_DIR "/refused-save-offscreen.png"));

        // With the trigger dropped, a second Return stores the same sighting. The status goes back
        // to grey and names the stored species.
        QVERIFY(refuse.exec("DROP TRIGGER refuse"));
        QTest::keyClick(w.window, Qt::Key_Return);
        QTRY_COMPARE(w.species(), QString());
        QCOMPARE(status->property("color").value<QColor>(), QColor("lightgrey"));
        QCOMPARE(status->property("text").toString(), QString("submitted obs NOFU, 1"));
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // Letters typed with Shift, or with Caps Lock on (the upper-case letter on its own key),
    // fill the species as plain letters do. Return on values keyed without a species keeps
    // them and says why in the status line, as a warning, until the species is typed.
    void capitalLettersAreTypedAndReturnNeverDropsASighting_data()
    {
        QTest::addColumn<bool>("withShift");
        QTest::newRow("Shift") << true;
        QTest::newRow("Caps Lock") << false;
    }

    void capitalLettersAreTypedAndReturnNeverDropsASighting()
    {
        QFETCH(bool, withShift);
        RunningWindow w;
        QVERIFY(w.startForKeying());
        ObservationForm& form = w.startup.core()->userFields();
        // Shift builds the key code from the letter's distance to A: N gives Key_A + 13, which is
        // Key_N.
        const auto typeCapital = [&](char letter) {
            if (withShift) {
                QTest::keyClick(w.window, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::ShiftModifier);
            } else {
                QTest::keyClick(w.window, letter); // "N" as Caps Lock sends it: no modifier
            }
        };
        // Reads the user rows as species|count|behavior.
        const auto storedRows = [&w] {
            QSqlQuery query(w.startup.core()->database().connection().open().value());
            query.exec("SELECT species, count, behavior FROM observations WHERE type = 'USER'");
            QStringList rows;
            while (query.next()) {
                rows << query.value(0).toString() + "|" + query.value(1).toString() + "|" +
                            query.value(2).toString();
            }
            return rows;
        };

        // A count of 3 and the behaviour keyed before any species.
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_F1); // the sample's "Flying"
        QTRY_COMPARE(form.primaryBehavior(), QString("Flying"));
        QTest::keyClick(w.window, Qt::Key_Return);
        QQuickItem* status = w.item("statusCell");
        // Return stores nothing. The status shows the no-species warning in orange, while the
        // count and the behaviour stay in the form.
        QTRY_COMPARE(status->property("text").toString(), ObservationLifecycle::noSpeciesWarning());
        QCOMPARE(status->property("color").value<QColor>(), QColor("orange"));
        QCOMPARE(form.count(), QString("3"));
        QCOMPARE(form.primaryBehavior(), QString("Flying"));
        QCOMPARE(storedRows(), QStringList());

        typeCapital('N');
        typeCapital('F'); // the sample's code map: NF is NOFU
        QTRY_COMPARE(w.species(), QString("NOFU"));
        QTest::keyClick(w.window, Qt::Key_Return);
        // The one row keeps the count and the behaviour keyed before the species.
        QTRY_COMPARE(storedRows(), QStringList({"NOFU|3|Flying"}));
        QCOMPARE(w.species(), QString());
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // Position, date, time and gps_time of a sighting are those of its first key, however
    // far the ship went before Return; the GPX waypoint, as GDAL reads it, has that time.
    void aSightingIsStampedWithTheFixOfItsFirstKey()
    {
        // Skipped where ogrinfo is not on the path, since the waypoint time is read back through
        // it.
        if (QStandardPaths::findExecutable("ogrinfo").isEmpty()) {
            QSKIP("GDAL's ogrinfo is not installed (gdal-bin)");
        }
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppCore& core = *w.startup.core();
        // An hour back, on a whole second, so the stored time, kept to the second, compares equal.
        const QDateTime firstKey =
            QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3600);
        QDateTime now = firstKey;
        // The lifecycle's clock is replaced by one that returns now, which the test then moves by
        // hand.
        core.lifecycle().setClock([&now] { return now; });
        PositionHub& hub = MapHandler::instance()->position();
        // Each fix waits until the hub shows its latitude, so the key that follows sees that
        // position.
        const auto fixAt = [&hub](double latitude, double longitude) {
            LocationHandler::Location fix;
            fix.latitude = latitude;
            fix.longitude = longitude;
            fix.timestamp = QDateTime::currentSecsSinceEpoch();
            LocationHandler::instance()->locationReceived(fix);
            QTRY_COMPARE(hub.currentPosition().latitude(), latitude);
        };

        fixAt(57.123456, -170.54321);
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier); // NOFU: the first key
        QTRY_COMPARE(w.species(), QString("NOFU"));
        now = firstKey.addSecs(28); // 28 s and some 144 m later
        // 0.0013 degrees of latitude north of the first fix, some 144 m.
        fixAt(57.124756, -170.54321);
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_Return);
        QTRY_COMPARE(w.species(), QString());

        QSqlQuery query(core.database().connection().open().value());
        QVERIFY(query.exec("SELECT date, time, gps_time, latitude_wgs84, longitude_wgs84 "
                           "FROM observations WHERE type = 'USER'"));
        QVERIFY(query.next());
        // Date, time and gps_time all match the first key, not the Return 28 s later. The
        // coordinates are those of the first fix.
        QCOMPARE(query.value(0).toString(), firstKey.toString("yyyy-MM-dd"));
        QCOMPARE(query.value(1).toString(), firstKey.toString("HH:mm:ss"));
        QCOMPARE(QDateTime::fromString(query.value(2).toString(), Qt::ISODate), firstKey);
        QCOMPARE(query.value(3).toDouble(), 57.123456);
        QCOMPARE(query.value(4).toDouble(), -170.54321);
        QVERIFY(!query.next());

        QTemporaryDir out;
        GisExporter::Options options;
        options.format = *GisFormat::named("GPX");
        GisExporter::Summary summary;
        // Exports the database file into day.gpx, with the summary filled in alongside.
        const StoreResult written = GisExporter(options).write(
            core.database().connection().filePath(), out.filePath("day.gpx"), &summary);
        QVERIFY2(written.ok(), qPrintable(written.error()));
        QProcess ogrinfo;
        // -ro opens the file read only and -q drops the summary. The SQL selects only the waypoint
        // times.
        ogrinfo.start("ogrinfo",
                      {"-ro", "-q", "-sql", "SELECT time FROM waypoints", out.filePath("day.gpx")});
        QVERIFY(ogrinfo.waitForFinished(60000));
        const QString printed = QString::fromUtf8(ogrinfo.readAllStandardOutput());
        // Captures the date and time after "time (DateTime) = ". An optional +00 offset is matched
        // outside the group, so a time marked as UTC and a bare one compare alike.
        const QRegularExpressionMatch time =
            QRegularExpression(R"(time \(DateTime\) = (\S+ \S+?)(\+00)?\s)").match(printed);
        QVERIFY2(time.hasMatch(), qPrintable(printed));
        // The first key is turned to UTC before formatting, to match the time that GDAL prints.
        QCOMPARE(time.captured(1), firstKey.toUTC().toString("yyyy/MM/dd HH:mm:ss"));
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // The Data menu's export says in the status line where its three files went; an import
    // that is refused shows why, without the words shown while an import runs.
    void csvExportSaysWhereAndARefusedImportSaysOnlyWhy()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppCore& core = *w.startup.core();
        const QString exportFolder = w.storage.filePath("export");
        // The export folder lies inside the window's temporary storage, so it starts empty.
        core.settings().setExportDirName(exportFolder);
        // The first visible item whose text matches, in the order that findChildren gives.
        const auto visibleWithText = [&w](const QString& text) -> QQuickItem* {
            for (QQuickItem* item : w.window->findChildren<QQuickItem*>()) {
                if (item->property("text").toString() == text && item->isVisible()) {
                    return item;
                }
            }
            return nullptr;
        };

        QObject* exportDialog = w.window->findChild<QObject*>("exportCsvDialog");
        QVERIFY(exportDialog);
        // The dialog is opened through its open method, not through the menu.
        QVERIFY(QMetaObject::invokeMethod(exportDialog, "open"));
        QTRY_VERIFY(exportDialog->property("opened").toBool());
        w.click(visibleWithText("OK"));
        QTRY_VERIFY(!exportDialog->property("visible").toBool());
        // Three files, each named in the status line after the folder and a colon.
        const QStringList files = QDir(exportFolder).entryList(QDir::Files);
        QCOMPARE(files.size(), 3);
        const QString said = w.item("statusCell")->property("text").toString();
        QVERIFY2(said.startsWith("exported CSV to " + exportFolder + ": "), qPrintable(said));
        for (const QString& file : files) {
            QVERIFY2(said.contains(file), qPrintable(said + " / " + file));
        }

        // A CSV file that is not an export, for the import to refuse.
        QFile notAnExport(w.storage.filePath("notes.csv"));
        QVERIFY(notAnExport.open(QIODevice::WriteOnly));
        notAnExport.write("these are my notes\n");
        notAnExport.close();
        // Registered before the import, so the ERROR entry it writes is expected.
        w.guard->expectError("error in importCSV: ");
        QObject* importDialog = w.window->findChild<QObject*>("importCsvDialog");
        // importChosen is called with the path, as the file picker would hand it on.
        QVERIFY(QMetaObject::invokeMethod(importDialog, "importChosen",
                                          Q_ARG(QString, notAnExport.fileName())));
        QQuickItem* outcome = w.item("importOutcomeText");
        QTRY_VERIFY(outcome->isVisible());
        QVERIFY(!outcome->property("text").toString().isEmpty());
        // The waiting text must be hidden once the outcome shows.
        QVERIFY(!w.item("importWaitText")->isVisible());
        QVERIFY(!visibleWithText("Importing data from CSV file. Please Wait."));
        w.click(w.item("importCloseButton"));
        QTRY_VERIFY(!outcome->isVisible());
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // On a 1280x800 screen every tab of Settings shows a scroll bar when its rows do not
    // fit, and its last row (on the GPS tab the network panel's Connect) is reached by
    // scrolling with the mouse wheel.
    void everySettingsRowIsReachedAt1280x800()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        // QTRY waits for the height to reach 800 before the dialog is opened and laid out.
        w.window->resize(1280, 800);
        QTRY_COMPARE(w.window->height(), 800);
        QObject* dialog = w.window->findChild<QObject*>("settingsDialog");
        w.click(w.item("settingsButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The page of the tab shown, and its vertical scroll bar.
        QQuickItem* scroller = nullptr;
        QQuickItem* bar = nullptr;
        // Turns the wheel down over the page until the bar's position plus its size reach the end.
        // 0.999 allows for rounding, and at most 40 turns are tried.
        const auto scrollToTheEnd = [&] {
            const QPointF middle =
                scroller->mapToScene(QPointF(scroller->width() / 2, scroller->height() / 2));
            for (int turn = 0;
                 turn < 40 &&
                 bar->property("position").toReal() + bar->property("size").toReal() < 0.999;
                 ++turn) {
                QWheelEvent wheel(middle, w.window->mapToGlobal(middle), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QGuiApplication::sendEvent(w.window, &wheel);
                QTest::qWait(20);
            }
        };
        const auto inView = [&](QQuickItem* item) { return inSight(scroller, item); };

        // For each tab: its button's text, its page's name, and the name of its last row.
        const struct
        {
            const char* tab;
            const char* page;
            const char* lastRow;
        } tabs[] = {{"Files", "filesTab", "geoJsonRow"},
                    {"Buffers", "buffersTab", "bufferField4"},
                    {"Miscellaneous", "miscellaneousTab", "udpTcpSetupDialog"}};
        bool scrolled = false;
        for (const auto& tab : tabs) {
            QQuickItem* button = nullptr;
            // The tab button whose text matches. If two matched, the last found would be taken.
            for (QQuickItem* item : w.item("settingsTabs")->findChildren<QQuickItem*>()) {
                if (item->inherits("QQuickTabButton") &&
                    item->property("text").toString() == QLatin1String(tab.tab)) {
                    button = item;
                }
            }
            w.click(button);
            scroller = w.item(tab.page);
            QVERIFY2(scroller, tab.page);
            QTRY_VERIFY(scroller->isVisible());
            bar = nullptr;
            // The page's vertical scroll bar. If there were more than one, the last found is kept.
            for (QQuickItem* item : scroller->findChildren<QQuickItem*>()) {
                if (item->inherits("QQuickScrollBar") &&
                    item->property("orientation").toInt() == Qt::Vertical) {
                    bar = item;
                }
            }
            QVERIFY(bar);
            // On the Miscellaneous tab, the last row is the network setup panel, shown only once
            // Network is chosen. The page is therefore scrolled to the choice, and the choice is
            // clicked first.
            if (QLatin1String(tab.tab) == QLatin1String("Miscellaneous")) {
                scrollToTheEnd();
                QQuickItem* network = w.item("networkChoice");
                QTRY_VERIFY(inView(network));
                w.click(network);
                QTRY_VERIFY(w.item("udpTcpSetupDialog")->isVisible());
            }
            // Found through the visual tree, since the row may lie inside a delegate.
            QQuickItem* last = visualChild(w.window->contentItem(), tab.lastRow);
            QVERIFY2(last, tab.lastRow);
            // A bar size below 1 means the page's rows are taller than its view.
            const bool more = bar->property("size").toReal() < 1.0;
            // The bar is in sight exactly when there is more to see.
            const auto* handle = bar->property("contentItem").value<QQuickItem*>();
            // Visibility alone is not enough: the handle's opacity tells whether the bar is drawn.
            // The two must agree with whether there is more to see.
            QTRY_COMPARE(bar->isVisible() && handle->opacity() > 0.0, more);
            scrollToTheEnd();
            QTRY_VERIFY2(inView(last), tab.lastRow);
            scrolled = scrolled || more;
        }
        // The network panel's address, port and Connect button must all be in sight at the end of
        // the page.
        for (const char* name : {"addressField", "portField", "connectButton"}) {
            QTRY_VERIFY2(inView(w.item(name)), name);
        }
        QVERIFY(scrolled); // at 1280x800 the settings do not all fit
        w.window->grabWindow().save(QStringLiteral(PELAGRIN_BINARY_DIR "/settings-1280x800.png"));
    }

    // The countdown waits for the survey mode: it starts when the observer chooses one.
    void countdownStartsWhenAModeIsChosen()
    {
        RunningWindow w;
        QVERIFY(w.start());
        CountdownTimer& countdown = w.startup.core()->countdown();
        // Not running while no mode has been chosen.
        QVERIFY(!countdown.running());
        auto* chooser = qobject_cast<QQuickWindow*>(w.modeChooser());
        QVERIFY(chooser);
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        QQuickItem* editMode = chooser->findChild<QQuickItem*>("editModeButton");
        QVERIFY(editMode);
        // The click goes to the chooser's own window, at the middle of its edit-mode button.
        QTest::mouseClick(
            chooser, Qt::LeftButton, {},
            editMode->mapToScene(QPointF(editMode->width() / 2, editMode->height() / 2)).toPoint());
        QTRY_VERIFY(countdown.running());
        // It starts from the configured start seconds.
        QCOMPARE(countdown.timerSeconds(), w.startup.core()->settings().startTimerSeconds());
    }

    void settingsSurviveARestart()
    {
        QTemporaryDir store;
        // Both windows share this settings file and storage, like one machine across two runs.
        const QString settingsFile = store.filePath("Pelagrin.conf");
        {
            // An inner scope: the first window and its core are destroyed before the second
            // starts, so the second sees only what the first left on disk.
            RunningWindow first;
            QVERIFY(first.start(store.path(), settingsFile));
            auto* window = qobject_cast<QQuickWindow*>(first.engine.rootObjects().first());
            QCOMPARE(window->width(), 1280); // the default of a first run
            first.startup.core()->settings().setTileFolderName("/data/tiles");
            first.startup.core()->settings().setBufferTwoRadius(250);
            window->setWidth(1100); // the window size is kept too
            // The new width reaches the settings through the window. QTRY waits for it.
            QTRY_COMPARE(first.startup.core()->settings().width(), 1100);
        }
        RunningWindow second;
        QVERIFY(second.start(store.path(), settingsFile));
        auto* window = qobject_cast<QQuickWindow*>(second.engine.rootObjects().first());
        QCOMPARE(window->width(), 1100);
        QCOMPARE(second.startup.core()->settings().tileFolderName(), QString("/data/tiles"));
        // The start-up work hands the kept values to the map configuration.
        QCOMPARE(MapHandler::instance()->property("tileFolder").toString(), QString("/data/tiles"));
        QCOMPARE(MapHandler::instance()->bufferTwoRadius(), 250);
    }

    // The observer sets the transect, the port observer and ON with the window's own
    // keys and clicks; after a restart the form shows them and a keyed sighting stores them.
    void surveyFieldsSurviveARestart()
    {
        QTemporaryDir store;
        const QString settingsFile = store.filePath("Pelagrin.conf");
        {
            RunningWindow first;
            QVERIFY(first.start(store.path(), settingsFile));
            first.modeChooser()->close();
            first.window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(first.window));
            QQuickItem* transect = first.field("transectInput");
            QVERIFY(transect && transect->isVisible());
            QTest::mouseClick(first.window, Qt::LeftButton, {},
                              transect->mapToScene(QPointF(10, transect->height() / 2)).toPoint());
            QTRY_VERIFY(transect->hasActiveFocus());
            // T7 is typed as plain text into the focused field.
            typeInto(first.window, "T7");
            QTest::keyClick(first.window, Qt::Key_Escape);
            QTest::keyClick(first.window, Qt::Key_O, Qt::ControlModifier); // observer field
            QTRY_VERIFY(first.field("portObserverInput")->hasActiveFocus());
            typeInto(first.window, "ab");
            QTest::keyClick(first.window, Qt::Key_Escape);
            QTest::keyClick(first.window, Qt::Key_T, Qt::ControlModifier); // OFF becomes ON
            SurveyForm& form = first.startup.core()->surveyFields();
            QTRY_COMPARE(form.onOffTransect(), QString("ON"));
            QCOMPARE(form.transect(), QString("T7"));
            // The typed ab comes back from the form as AB.
            QCOMPARE(form.portObserver(), QString("AB"));
            QVERIFY2(first.guard->clean(), first.guard->report());
        }
        RunningWindow second;
        QVERIFY(second.start(store.path(), settingsFile));
        QCOMPARE(second.field("transectInput")->property("text").toString(), QString("T7"));
        QCOMPARE(second.field("portObserverInput")->property("text").toString(), QString("AB"));
        QCOMPARE(second.field("onOffTransectInput")->property("currentText").toString(),
                 QString("ON"));
        // The restore writes exactly one INFO entry with this text.
        QCOMPARE(second.guard->messages("INFO").count("Survey fields restored"), 1);

        second.modeChooser()->close();
        second.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(second.window));
        // NOFU with a count of 3, to be stored with the restored survey fields.
        QTest::keyClick(second.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(second.window, Qt::Key_3);
        QTest::keyClick(second.window, Qt::Key_Return);
        auto storedConditions = [&second] {
            QSqlQuery query(second.startup.core()->database().connection().open().value());
            query.exec("SELECT species, transect, port_observer, on_off_transect FROM "
                       "observations WHERE type = 'USER'");
            QStringList rows;
            while (query.next()) {
                rows << QStringList({query.value(0).toString(), query.value(1).toString(),
                                     query.value(2).toString(), query.value(3).toString()})
                            .join('|');
            }
            return rows;
        };
        QTRY_COMPARE(storedConditions(), QStringList({"NOFU|T7|AB|ON"}));
        QVERIFY2(second.guard->clean(), second.guard->report());
    }

    // Edit Mode reviews recorded data: keys typed in the main window store nothing and
    // the status line says why, once.
    void editModeKeysStoreNothing()
    {
        RunningWindow w;
        QVERIFY(w.start());
        QQuickItem* editMode = nullptr;
        // The chooser may show only after start() returns, so it is waited for.
        QTRY_VERIFY(w.modeChooser());
        editMode = w.modeChooser()->findChild<QQuickItem*>("editModeButton");
        QVERIFY(editMode);
        // Clicked 20 px in from the button's top-left corner.
        QTest::mouseClick(w.modeChooser(), Qt::LeftButton, {},
                          editMode->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_VERIFY(w.startup.core()->session().editMode());
        w.window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        // Two rounds of the same keys. The warning is still written once.
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
            QTest::keyClick(w.window, Qt::Key_3);
            QTest::keyClick(w.window, Qt::Key_Return);
        }
        const QString warning = HotkeyEngine::editModeWarning();
        QTRY_COMPARE(w.item("statusCell")->property("text").toString(), warning);
        QCOMPARE(w.guard->messages("WARNING"), QStringList({warning}));
        QCOMPARE(w.species(), QString());
        // Neither Return stored a user row.
        QSqlQuery query(w.startup.core()->database().connection().open().value());
        QVERIFY(query.exec("SELECT count(*) FROM observations WHERE type = 'USER'"));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 0);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // A row of today's list opens in the single edit dialog; Update stores the change.
    void observationOfTheListOpensForEditing()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_3);
        QTest::keyClick(w.window, Qt::Key_Return);
        // Waits until today's list model holds the new row.
        QTRY_COMPARE(w.startup.core()->observations().count(), 1);

        QQuickItem* list = w.item("observationsListView");
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QTest::qWait(100); // the row is laid out in the next frame
        // Clicked near the top-left of the list, on its first row.
        QTest::mouseClick(w.window, Qt::LeftButton, {},
                          list->mapToScene(QPointF(40, 10)).toPoint());
        QObject* dialog = w.window->findChild<QObject*>("editDataDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        ObservationForm& form = w.startup.core()->editUserFields();
        QCOMPARE(form.species(), QString("NOFU"));
        QCOMPARE(form.count(), QString("3"));
        QVERIFY(w.startup.core()->session().isEditing());
        // Keys typed while the dialog is open start no observation in the main form.
        QTest::keyClick(w.window, Qt::Key_3, Qt::ControlModifier);
        QTest::keyClick(w.window, Qt::Key_5);
        QTest::qWait(50);
        QCOMPARE(w.species(), QString());
        // The main form's time stays empty: no observation was stamped there.
        QCOMPARE(w.startup.core()->userFields().time(), QString());
        QCOMPARE(form.species(), QString("NOFU"));
        w.window->grabWindow().save(
            QStringLiteral(PELAGRIN_BINARY_DIR "/edit-dialog-offscreen.png"));

        // The count is changed through the edit form, then Update is clicked.
        form.setCount("4");
        QQuickItem* update = w.window->findChild<QQuickItem*>("updateButton");
        QVERIFY(update);
        QTest::mouseClick(
            w.window, Qt::LeftButton, {},
            update->mapToScene(QPointF(update->width() / 2, update->height() / 2)).toPoint());
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!w.startup.core()->session().isEditing());
        QSqlQuery query(w.startup.core()->database().connection().open().value());
        query.exec("SELECT count FROM observations WHERE type = 'USER'");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 4);
        // Today's list model is refreshed too, not only the database.
        QCOMPARE(w.startup.core()->observations().get(0).value("count").toString(), QString("4"));
    }

    void editDataShowsTheChosenRows()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        // Two observations a second apart, so that their times differ.
        for (const char* species : {"NOFU", "BLKI"}) {
            w.startup.core()->userFields().setSpecies(species);
            w.startup.core()->lifecycle().submitObs();
            QTest::qWait(1000); // one observation per second
        }
        // The window's own method behind the record chooser, asked for every date.
        QVERIFY(QMetaObject::invokeMethod(w.window, "chooseRecords", Q_ARG(QVariant, "all dates")));
        QObject* grid = w.window->findChild<QObject*>("gridDataDialog");
        QTRY_VERIFY(grid->property("opened").toBool());
        QCOMPARE(w.startup.core()->grid().count(), 2);
        // The column names stand above the rows.
        QQuickItem* header = w.item("gridHeaderText");
        QVERIFY(header && header->isVisible());
        // The header text is the grid model's header, and it holds the species column "Sp.".
        QCOMPARE(header->property("text").toString(), w.startup.core()->grid().header());
        QVERIFY(header->property("text").toString().contains("Sp."));
        w.window->grabWindow().save(
            QStringLiteral(PELAGRIN_BINARY_DIR "/review-grid-offscreen.png"));
    }

    // "Problems" in the record chooser: only the flagged row, its finding as a tool-tip;
    // corrected in the batch edit dialog, it leaves the list.
    void theProblemsFilterShowsAFlaggedRowUntilItIsFixed()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppCore& core = *w.startup.core();
        QFile species(w.storage.filePath("species.json"));
        QVERIFY(species.open(QIODevice::WriteOnly));
        // A species list holding only NOFU, so the species of both rows is on it.
        species.write(R"(["NOFU"])");
        species.close();
        core.settings().setSpeciesValidationListFilename(species.fileName());
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Two NOFU sightings ten seconds apart, with counts 2 and 0.
        for (const auto& [time, count] : {std::pair("10:00:00", 2), std::pair("10:00:10", 0)}) {
            ObservationRow row;
            row.set("date", today);
            row.set("time", time);
            row.set("type", "USER");
            row.set("species", "NOFU");
            row.set("count", count);
            row.set("latitude_wgs84", 57.1);
            row.set("longitude_wgs84", -170.2);
            row.set("on_off_transect", "OFF");
            QVERIFY(core.database().insertObservation(row).ok());
        }
        // The day's track runs before and after the sightings.
        for (const char* time : {"09:59:50", "10:00:20"}) {
            ObservationRow point;
            point.set("date", today);
            point.set("time", time);
            point.set("type", "GPS");
            point.set("latitude_wgs84", 57.1);
            point.set("longitude_wgs84", -170.2);
            point.set("on_off_transect", "OFF");
            QVERIFY(core.database().insertTrackPoint(point).ok());
        }
        QObject* grid = w.window->findChild<QObject*>("gridDataDialog");
        QQuickItem* list = w.item("gridDataView");
        const auto openGrid = [&] {
            QVERIFY(QMetaObject::invokeMethod(w.window, "chooseRecords", Q_ARG(QVariant, today)));
            QTRY_VERIFY(grid->property("opened").toBool());
        };
        openGrid();
        // Two sightings and two track points: four rows.
        QTRY_COMPARE(list->property("count").toInt(), 4);

        w.click(w.item("problemsFilter"));
        // The Problems filter leaves one row. QTRY then waits for the check to finish before the
        // rows are read.
        QTRY_COMPARE(list->property("count").toInt(), 1);
        QTRY_VERIFY(!core.grid().checkingProblems());
        QQuickItem* row = nullptr;
        // The row delegate is found among the list's content children: the visible one that has a
        // problems property.
        QTRY_VERIFY((row = [list] {
            const auto* rows = list->property("contentItem").value<QQuickItem*>();
            for (QQuickItem* item : rows->childItems()) {
                if (item->property("problems").isValid() && item->isVisible()) {
                    return item;
                }
            }
            return static_cast<QQuickItem*>(nullptr);
        }()));
        // The flagged row is the one with the count of 0.
        QCOMPARE(row->property("time").toString(), QString("10:00:10"));
        // The pointer resting on the row shows its finding.
        const auto toolTipShows = [&w](const QString& text) {
            for (QObject* tip : w.engine.findChildren<QObject*>()) {
                if (tip->inherits("QQuickToolTip") && tip->property("visible").toBool() &&
                    tip->property("text").toString() == text) {
                    return true;
                }
            }
            return false;
        };
        // A point 200 px into the row, halfway down it.
        const QPoint middle = row->mapToScene(QPointF(200, row->height() / 2)).toPoint();
        QTest::mouseMove(w.window, middle);
        QTRY_VERIFY(toolTipShows("sighting with a count of 0"));
        w.window->grabWindow().save(
            QStringLiteral(PELAGRIN_BINARY_DIR "/review-grid-problems.png"));

        // Chosen, OK, the count corrected in the batch dialog, Update.
        QTest::mouseClick(w.window, Qt::LeftButton, {}, middle);
        // The click selects row 0 of the filtered grid.
        QTRY_COMPARE(core.grid().selectedRows(), QVariantList({0}));
        QQuickItem* ok = nullptr;
        // The last visible OK button found inside the grid dialog.
        for (QQuickItem* button : grid->findChildren<QQuickItem*>()) {
            if (button->inherits("QQuickAbstractButton") &&
                button->property("text").toString() == "OK" && button->isVisible()) {
                ok = button;
            }
        }
        w.click(ok);
        QObject* edit = w.window->findChild<QObject*>("editMultipleDataDialog");
        QTRY_VERIFY(edit->property("opened").toBool());
        QQuickItem* countInput = edit->findChild<QQuickItem*>("countInput");
        QVERIFY(countInput);
        QCOMPARE(countInput->property("text").toString(), QString("0"));
        w.click(countInput);
        QTRY_VERIFY(countInput->hasActiveFocus());
        // Ctrl+A selects the 0, so the typed 3 replaces it.
        QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
        typeInto(w.window, "3");
        QCOMPARE(core.editMultipleUserFields().count(), QString("3"));
        w.click(edit->findChild<QQuickItem*>("updateMultipleButton"));
        QTRY_VERIFY(!edit->property("visible").toBool());
        // Once fixed, the row leaves the filtered grid, which becomes empty.
        QTRY_COMPARE(core.grid().count(), 0);

        openGrid();
        // The filter stays ticked when the grid opens again. Unticking it brings back all four
        // rows.
        QVERIFY(w.item("problemsFilter")->property("checked").toBool());
        QTRY_VERIFY(!core.grid().checkingProblems());
        QTRY_COMPARE(list->property("count").toInt(), 0);
        w.click(w.item("problemsFilter"));
        QTRY_COMPARE(list->property("count").toInt(), 4);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // Data menu, Import Data: the observer ticks the box, clicks OK and picks an
    // observations file of today; today's list, the review grid and the map show its rows at
    // once, the dialog says where the backup went, and the box is unticked on the next opening.
    void importedRowsShowAtOnceFromTheDataMenu()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppCore& core = *w.startup.core();
        core.settings().setExportDirName(w.storage.filePath("export"));
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // Each row is built in the schema's CSV column order: every column is "null" except those
        // set by name below.
        const QStringList order = ObservationSchema::columnsInCsvOrder();
        QByteArray content = ObservationSchema::csvHeaders().join(',').toUtf8() + "\n";
        for (const char* time : {"08:00:00", "08:00:01", "08:00:02"}) {
            QStringList values(order.size(), "null");
            values[order.indexOf("date")] = today;
            values[order.indexOf("time")] = time;
            values[order.indexOf("type")] = "USER";
            values[order.indexOf("species")] = "NOFU";
            values[order.indexOf("count")] = "2";
            values[order.indexOf("latitude_wgs84")] = "57.15";
            values[order.indexOf("longitude_wgs84")] = "-170.25";
            content += values.join(',').toUtf8() + "\n";
        }
        QFile file(w.storage.filePath("observations.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        const auto visibleWithText = [&w](const QString& text) -> QQuickItem* {
            for (QQuickItem* item : w.window->findChildren<QQuickItem*>()) {
                if (item->property("text").toString() == text && item->isVisible()) {
                    return item;
                }
            }
            return nullptr;
        };
        const auto click = [&w](QQuickItem* item) {
            QVERIFY(item);
            QTest::mouseClick(
                w.window, Qt::LeftButton, {},
                item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        QObject* dialog = w.window->findChild<QObject*>("importCsvDialog");
        QVERIFY(dialog);
        // As the observer does: open the Data menu, click Import Data. Under load a click can
        // land while the menu is still settling; the observer then clicks again.
        const auto openFromTheMenu = [&] {
            QQuickItem* dataButton = visibleWithText("Data");
            QVERIFY(dataButton);
            QObject* menu = dataButton->property("menu").value<QObject*>();
            QVERIFY(menu);
            // Up to three tries. The menu is clicked open only when it is shut.
            for (int attempt = 0; attempt < 3 && !dialog->property("opened").toBool(); ++attempt) {
                if (!menu->property("opened").toBool()) {
                    click(dataButton);
                }
                QTRY_VERIFY(menu->property("opened").toBool());
                click(visibleWithText("Import Data"));
                // qWaitFor gives up quietly after 3 s and leaves the loop to try again, where QTRY
                // would fail the test at once.
                QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000);
            }
            QVERIFY(dialog->property("opened").toBool());
        };
        openFromTheMenu();
        QQuickItem* box = w.item("importDataCheckBox");
        QVERIFY(box);
        // The box starts unticked.
        QVERIFY(!box->property("checked").toBool());
        click(box);
        QTRY_VERIFY(box->property("checked").toBool());
        click(visibleWithText("OK"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QObject* picker = w.window->findChild<QObject*>("importFilePicker");
        QVERIFY(picker);
        QTRY_VERIFY(picker->property("visible").toBool());
        // The file picker's own view is not driven: the path it gives is handed on as it does.
        QVERIFY(QMetaObject::invokeMethod(picker, "reject"));
        QVERIFY(QMetaObject::invokeMethod(dialog, "importChosen", Q_ARG(QString, file.fileName())));

        QQuickItem* outcome = w.item("importOutcomeText");
        QVERIFY(outcome);
        QTRY_VERIFY(outcome->isVisible());
        // Three records, and the backup lies in the export folder set above.
        QVERIFY2(outcome->property("text").toString().contains(
                     "3 records imported.\nThe data before the import were saved in " +
                     w.storage.filePath("export")),
                 qPrintable(outcome->property("text").toString()));
        QCOMPARE(core.observations().count(), 3);
        QTRY_COMPARE(w.item("observationsListView")->property("count").toInt(), 3);
        QCOMPARE(core.grid().count(), 3);
        // The map view's markers, a script array of the view.
        const auto markerCount = [&w] {
            const QVariant markers =
                w.item("mapHolder")->property("view").value<QObject*>()->property("markers");
            return markers.value<QJSValue>().property("length").toInt();
        };
        QTRY_COMPARE(markerCount(), 3);
        // The record chooser opened above it; closed first.
        QObject* grid = w.window->findChild<QObject*>("gridDataDialog");
        QTRY_VERIFY(grid->property("opened").toBool());
        QMetaObject::invokeMethod(grid, "close");
        QTRY_VERIFY(!grid->property("visible").toBool());
        click(w.item("importCloseButton"));
        QTRY_VERIFY(!outcome->isVisible());

        openFromTheMenu();
        // The box comes back unticked after an import.
        QVERIFY(!box->property("checked").toBool());
    }

    // Data menu, Day Report: the dialog opens on the review date (today), Make Report writes
    // the day's report into the export folder and hands it to the system's browser.
    void dayReportFromTheDataMenuIsWrittenAndOpened()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppCore& core = *w.startup.core();
        core.settings().setExportDirName(w.storage.filePath("export"));
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        // Record numbers run from 901 up, and each point's longitude grows by 0.001 degrees with
        // it: record 901 lies at -170.25 + 0.901 = -169.349.
        int record = 900;
        for (const char* time : {"08:00:00", "08:00:10", "08:00:20"}) {
            ObservationRow row;
            row.set("record", ++record);
            row.set("date", today);
            row.set("time", time);
            // gps_time in ISO form: the date, a T, the time of day and a Z.
            row.set("gps_time", today + "T" + time + "Z");
            row.set("type", "GPS");
            row.set("on_off_transect", "ON");
            row.set("transect", "7");
            row.set("latitude_wgs84", 57.15);
            row.set("longitude_wgs84", -170.25 + record * 0.001);
            QVERIFY(core.database().insertObservation(row).ok());
        }
        // The browser the report is handed to, in place of the system's.
        UrlCatcher browser;
        // File URLs go to browser.open in place of the system's browser. The guard below removes
        // the handler when the test ends, even when a check fails and returns early.
        QDesktopServices::setUrlHandler("file", &browser, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

        // The first visible item of a text: the button or menu entry, not its label.
        const auto visibleWithText = [&w](const QString& text) -> QQuickItem* {
            for (QQuickItem* item : w.window->findChildren<QQuickItem*>()) {
                if (item->property("text").toString() == text && item->isVisible()) {
                    return item;
                }
            }
            return nullptr;
        };
        QQuickItem* dataButton = visibleWithText("Data");
        QVERIFY(dataButton);
        QObject* menu = dataButton->property("menu").value<QObject*>();
        QObject* dialog = w.window->findChild<QObject*>("dayReportDialog");
        QVERIFY(menu && dialog);
        // Under load a click can land while the menu is still settling; then again.
        for (int attempt = 0; attempt < 3 && !dialog->property("opened").toBool(); ++attempt) {
            if (!menu->property("opened").toBool()) {
                w.click(dataButton);
            }
            QTRY_VERIFY(menu->property("opened").toBool());
            w.click(visibleWithText("Day Report"));
            QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 3000);
        }
        QVERIFY(dialog->property("opened").toBool());
        // The date field opens on today.
        QCOMPARE(w.item("dayReportDateField")->property("text").toString(), today);
        w.click(w.item("dayReportButton"));

        // The report lies in the export folder, named day-report_ plus the date, with an html
        // suffix.
        const QString written = w.storage.filePath("export/day-report_" + today + ".html");
        QTRY_COMPARE(browser.opened, QList<QUrl>{QUrl::fromLocalFile(written)});
        QCOMPARE(core.dayReport().lastReportPath(), written);
        QFile report(written);
        QVERIFY(report.open(QIODevice::ReadOnly));
        // Its heading names the day.
        QVERIFY(report.readAll().contains("<h1>Day report " + today.toUtf8() + "</h1>"));
        QTRY_VERIFY(w.item("dayReportResult")->property("text").toString().contains(written));
    }

    void settingsOpenFromTheToolBarAndCloseWithEscapeOrCancel()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        QObject* dialog = w.window->findChild<QObject*>("settingsDialog");
        QVERIFY(dialog);
        w.click(w.item("settingsButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());

        // Each tab, and both GPS panels, as the observer sees them.
        QObject* tabs = w.window->findChild<QObject*>("settingsTabs");
        // Names for indices 0 to 2, used only for the saved image files.
        const char* tabNames[] = {"files", "buffers", "miscellaneous"};
        for (int tab = 0; tab < 3; ++tab) {
            // Tabs are switched by setting currentIndex directly, not by clicking.
            tabs->setProperty("currentIndex", tab);
            QTest::qWait(100);
            w.window->grabWindow().save(QStringLiteral(PELAGRIN_BINARY_DIR "/settings-%1.png")
                                            .arg(QLatin1String(tabNames[tab])));
        }
        // The source choices lie below the first rows of the Miscellaneous page.
        QQuickItem* page = w.item("miscellaneousTab");
        QVERIFY(page);
        wheelIntoSight(w.window, page, w.item("serialChoice"));
        QTRY_VERIFY(inSight(page, w.item("serialChoice")));
        w.click(w.item("serialChoice"));
        QTRY_VERIFY(w.item("serialPortDialog")->isVisible());
        wheelIntoSight(w.window, page, w.item("refreshPortsButton")); // the panel, as seen
        w.window->grabWindow().save(QStringLiteral(PELAGRIN_BINARY_DIR "/settings-serial.png"));
        wheelIntoSight(w.window, page, w.item("networkChoice"));
        QTRY_VERIFY(inSight(page, w.item("networkChoice")));
        w.click(w.item("networkChoice"));
        QTRY_VERIFY(w.item("udpTcpSetupDialog")->isVisible());
        wheelIntoSight(w.window, page, w.item("connectButton"));
        w.window->grabWindow().save(QStringLiteral(PELAGRIN_BINARY_DIR "/settings-network.png"));

        // Escape closes the dialog. It is then opened again to try Cancel.
        QTest::keyClick(w.window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        w.click(w.item("settingsButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* cancel = nullptr;
        // The last visible Cancel button found is the one clicked.
        for (QQuickItem* button : w.window->contentItem()->findChildren<QQuickItem*>()) {
            if (button->property("text").toString() == QLatin1String("Cancel") &&
                button->isVisible()) {
                cancel = button;
            }
        }
        w.click(cancel);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // A value typed into a Settings field and left by Cancel or Escape is gone: the next
    // opening shows the stored value, and a plain OK after it stores nothing new.
    void typedSettingIsDroppedByCancelOrEscape_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }

    void typedSettingIsDroppedByCancelOrEscape()
    {
        QFETCH(bool, byEscape);
        RunningWindow w;
        QVERIFY(w.startForKeying());
        AppSettings& settings = w.startup.core()->settings();
        // The interval as stored before the test, compared at each end.
        const int stored = settings.trackLogInterval();
        QObject* dialog = w.window->findChild<QObject*>("settingsDialog");
        QVERIFY(dialog);
        const auto visibleButton = [&w](const QString& text) -> QQuickItem* {
            for (QQuickItem* button : w.window->contentItem()->findChildren<QQuickItem*>()) {
                if (button->property("text").toString() == text && button->isVisible()) {
                    return button;
                }
            }
            return nullptr;
        };
        const auto openOnTheMiscellaneousTab = [&] {
            w.click(w.item("settingsButton"));
            QTRY_VERIFY(dialog->property("opened").toBool());
            w.click(visibleButton("Miscellaneous"));
            QTRY_VERIFY(w.item("trackLogField")->isVisible());
        };
        QQuickItem* field = w.item("trackLogField");
        QVERIFY(field);

        openOnTheMiscellaneousTab();
        w.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Ctrl+A selects the old value, so 47 replaces it.
        QTest::keyClick(w.window, Qt::Key_A, Qt::ControlModifier);
        typeInto(w.window, "47");
        QTRY_COMPARE(field->property("text").toString(), QString("47"));
        if (byEscape) {
            QTest::keyClick(w.window, Qt::Key_Escape);
        } else {
            w.click(visibleButton("Cancel"));
        }
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // Leaving by Escape or Cancel stores nothing.
        QCOMPARE(settings.trackLogInterval(), stored);

        openOnTheMiscellaneousTab();
        // The reopened field shows the stored value, not 47.
        QCOMPARE(field->property("text").toString(), QString::number(stored));
        w.click(visibleButton("OK"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // OK on an unchanged field keeps the stored value.
        QCOMPARE(settings.trackLogInterval(), stored);
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    // Exit and closing the window ask first while an observation is keyed and not stored;
    // "Keep Entering" goes back to it, "Exit" leaves. Without one, Exit leaves at once.
    void exitAsksWhileAnObservationIsKeyed()
    {
        RunningWindow w;
        QVERIFY(w.startForKeying());
        // The program's own end is not run here: the request to end is counted.
        QObject::disconnect(&w.engine, &QQmlEngine::quit, nullptr, nullptr);
        // The spy counts the quit requests, which now end nothing.
        QSignalSpy quits(&w.engine, &QQmlEngine::quit);
        QObject* confirm = w.window->findChild<QObject*>("exitConfirmDialog");
        QVERIFY(confirm);

        QTest::keyClick(w.window, Qt::Key_1, Qt::ControlModifier); // NOFU, not stored
        QTRY_COMPARE(w.species(), QString("NOFU"));
        w.click(w.item("exitButton"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        QCOMPARE(quits.count(), 0);
        w.click(w.item("keepEnteringButton"));
        QTRY_VERIFY(!confirm->property("visible").toBool());
        QCOMPARE(quits.count(), 0);
        QCOMPARE(w.species(), QString("NOFU"));

        w.window->close(); // the window's own close button
        QTRY_VERIFY(confirm->property("opened").toBool());
        // The window stays open while the dialog asks.
        QVERIFY(w.window->isVisible());
        // Exit in the dialog asks once to quit.
        w.click(w.item("exitConfirmButton"));
        QTRY_COMPARE(quits.count(), 1);

        // Stored: nothing is lost, Exit leaves at once.
        w.window->setProperty("exitConfirmed", false);
        QTest::keyClick(w.window, Qt::Key_Return);
        QTRY_COMPARE(w.species(), QString());
        w.click(w.item("exitButton"));
        QTRY_COMPARE(quits.count(), 2);
        QVERIFY(!confirm->property("visible").toBool());
        QVERIFY2(w.guard->clean(), w.guard->report());
    }

    void tilesChoiceSwitchesTheMapViewAtOnce()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        // The setting reaches the map holder's useTPK at once.
        w.startup.core()->settings().setUseTPK(true);
        QQuickItem* holder = w.item("mapHolder");
        QVERIFY(holder->property("useTPK").toBool());
        QObject* dialog = w.window->findChild<QObject*>("settingsDialog");
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QQuickItem* tiles = w.item("tilesChoice");
        // A click on the Tiles choice switches the holder back before any OK.
        QTest::mouseClick(w.window, Qt::LeftButton, {},
                          tiles->mapToScene(QPointF(10, tiles->height() / 2)).toPoint());
        QVERIFY(!holder->property("useTPK").toBool());
        // Rejecting the dialog does not bring the package view back: the setting stays off as
        // well.
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!w.startup.core()->settings().useTPK());
        QVERIFY(!holder->property("useTPK").toBool());
    }

    // The package path reaches the hub before the view kind, so the new view starts with
    // the new package; hiding the map and showing it again keeps that view and what it
    // drew meanwhile.
    void aNewTilePackageIsShownAtOnceAndSurvivesHidingTheMap()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        QVERIFY(w.item("customMapView"));
        SettingsEditor& editor = w.startup.core()->settingsEditor();
        const QString package =
            QStringLiteral(PELAGRIN_SOURCE_DIR "/tests/data/tilepackage/Usa.tpkx");
        // The package is picked before the basemap kind, and both take effect on apply().
        editor.pick("TilePackageFile", QUrl::fromLocalFile(package).toString());
        editor.chooseBasemap("TilePackage");
        editor.apply();
        QTRY_VERIFY(w.item("tilePackageMapView"));
        QQuickItem* view = w.item("tilePackageMap");
        QQuickItem* map = w.item("tilePackageMapView");
        // Waits until the view reports 144 tiles loaded from the test package.
        QTRY_COMPARE(map->property("tileCount").toInt(), 144);
        QVERIFY(!w.item("customMapView"));
        // The map object behind the view holds the path that was given.
        auto* offlineMap = view->property("myTPKmap").value<TilePackageMap*>();
        QVERIFY(offlineMap);
        QCOMPARE(offlineMap->tilePackagePath(), package);
        // Dragging the map away from the vessel stops following it.
        MapHandler::instance()->setAutopan(true);
        const QPoint from = map->mapToScene(QPointF(200, 200)).toPoint();
        QTest::mousePress(w.window, Qt::LeftButton, {}, from);
        // Five moves of 20 by 10 px each, ending 100 by 50 px from the press.
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(w.window, from + QPoint(20 * step, 10 * step));
        }
        QTest::mouseRelease(w.window, Qt::LeftButton, {}, from + QPoint(100, 50));
        QVERIFY(!MapHandler::instance()->autopan());
        // After the release the view no longer reports an interaction in progress.
        QVERIFY(!view->property("isUserInteracting").toBool());
        // Following is switched back on for the steps below.
        MapHandler::instance()->setAutopan(true);

        w.startup.core()->settings().setNoMap(true);
        QTRY_VERIFY(!w.item("mapHolder")->isVisible());
        // An observation drawn while the map is hidden: transect T1, BLKI, 3, at -120, 40.
        QMetaObject::invokeMethod(view, "displayObservation", Q_ARG(QVariant, "T1"),
                                  Q_ARG(QVariant, -120.0), Q_ARG(QVariant, 40.0),
                                  Q_ARG(QVariant, "BLKI"), Q_ARG(QVariant, 3),
                                  Q_ARG(QVariant, "2026-12-16 10:00:00"));
        w.startup.core()->settings().setNoMap(false);
        QTRY_VERIFY(w.item("mapHolder")->isVisible());
        QCOMPARE(w.item("tilePackageMap"), view);
        // The overlay holds two entries once shown again, so what was drawn while the map was
        // hidden was kept.
        QCOMPARE(offlineMap->observationOverlay()->count(), 2);

        // Switching back to Tiles replaces the package view with the tile view.
        editor.chooseBasemap("Tiles");
        editor.apply();
        QTRY_VERIFY(w.item("customMapView"));
        QTRY_VERIFY(!w.item("tilePackageMap"));
    }

    void anotherTileFolderRebuildsTheMapAndRecenterUsesItsLevels()
    {
        RunningWindow w;
        QVERIFY(w.start());
        w.modeChooser()->close();
        QQuickItem* before = w.item("customMapView");
        QVERIFY(before);
        QCOMPARE(before->property("tileFolder").toString(), MapHandler::builtInTileFolder());
        QTemporaryDir tiles;
        // Two empty tile files in a fresh folder. The zoom checks below show that the view takes
        // its levels from their names.
        for (const char* name : {"osm_100-l-3-9-20-40.png", "osm_100-l-3-11-80-160.png"}) {
            QFile(QDir(tiles.path()).filePath(name)).open(QIODevice::WriteOnly);
        }
        MapHandler::instance()->setTilePath(tiles.path());
        // The view is rebuilt with the new folder. QTRY waits for the new item to carry it.
        QTRY_VERIFY(w.item("customMapView") &&
                    w.item("customMapView")->property("tileFolder").toString() == tiles.path());
        QQuickItem* map = w.item("customMapView");
        map->setProperty("zoomLevel", 3); // below the folder's levels: raised to 9
        QCOMPARE(map->property("zoomLevel").toDouble(), 9.0);
        MapHandler::instance()->recenter();
        // recenter() sets the zoom to 11.
        QCOMPARE(map->property("zoomLevel").toDouble(), 11.0);
        // The built-in folder is set back, so later tests start from it.
        MapHandler::instance()->setTilePath(MapHandler::builtInTileFolder());
    }

    void missingHotkeysAreShown()
    {
        // The default hotkeys file is removed and its folder kept, so the start finds no hotkeys.
        QFile::remove(PlatformPaths::defaultPath("config/hotkeys.json"));
        QDir().mkpath(PlatformPaths::defaultPath("config"));
        RunningWindow w;
        // The check runs during start-up.
        w.expectedErrors << "error in makeShortcuts: no valid hotkeys file found!";
        QVERIFY(w.start());
        auto* dialog = w.window->findChild<QObject*>("invalidShortcutsDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(), QString("Invalid Shortcuts"));
        const QList<QQuickItem*> labels = dialog->findChildren<QQuickItem*>();
        // Some item in the dialog shows the missing-file text.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QQuickItem* label) {
            return label->property("text").toString() == "Missing or Invalid Shortcuts File!";
        }));
        // The entry that says why was written (the guard expected it).
        QVERIFY2(w.guard->clean(), w.guard->report());
    }
};

// A full GUI application, which these window tests need.
QTEST_MAIN(TestMainWindowView)
#include "tst_MainWindowView.moc"
