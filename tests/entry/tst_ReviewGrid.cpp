/*
 * Tests the review grid model and the edit and batch updater on a whole AppCore supplied by
 * CoreFixture. GridFixture writes rows straight into the observations table, and each test then
 * loads a date with getAllData before it selects rows or reads cells. Selection in the grid feeds
 * commonValues, fillBatchForms and updateMultipleObs. The single-edit path goes through
 * fillEditForms and updateObs, keyed by record number. Results are checked against the stored
 * rows, the grid's items and signals, and the guard's log messages.
 */
#include "CoreFixture.h"
#include "entry/EntrySession.h"
#include "entry/GridDataModel.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/ObservationModel.h"
#include "entry/ObservationUpdater.h"
#include "entry/SurveyForm.h"
#include "entry/TextFormats.h"
#include "map/MapHandler.h"
#include "shell/AppCore.h"
#include "store/AppSettings.h"
#include "store/ObservationDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

// The review grid and the corrections, on the whole core.
struct GridFixture : CoreFixture
{
    // Joined with dashes, this is the same ISO date text that datesAndAllDates builds with QDate,
    // so rows inserted under it belong to the day the grid loads as today.
    const QString today = TextFormats::getTodayISO8601().join('-');

    // The date, time and type are set before the extra values. On failure, QVERIFY returns only
    // from this helper, and the calling test goes on with the failure recorded.
    void insert(const QString& date, const QString& time, const QVariantMap& values = {},
                const QString& type = "USER")
    {
        ObservationRow row;
        row.set("date", date);
        row.set("time", time);
        row.set("type", type);
        for (auto it = values.begin(); it != values.end(); ++it) {
            row.set(it.key(), it.value());
        }
        QVERIFY(core.database().insertObservation(row).ok());
    }

    // Reads the first row matching the time and type into a map keyed by column name. If no row
    // matches, or the query fails, the map is empty, which tests use to prove a row is gone.
    QVariantMap stored(const QString& time, const QString& type = "USER")
    {
        QSqlQuery query(core.database().connection().open().value());
        query.prepare("SELECT * FROM observations WHERE time = ? AND type = ?");
        query.addBindValue(time);
        query.addBindValue(type);
        query.exec();
        QVariantMap row;
        if (query.next()) {
            for (int i = 0; i < query.record().count(); ++i) {
                row.insert(query.record().fieldName(i), query.value(i));
            }
        }
        return row;
    }

    // This is the core's own model, the same one whose selection the updater reads in the batch
    // tests.
    GridDataModel& grid() { return core.grid(); }
};

class TestReviewGrid : public QObject
{
    Q_OBJECT

private slots:
    // selectedRows keeps the order rows were picked in. The anchor comes first, then each range's
    // new rows ascending; a toggle removes a row or appends it at the end.
    void selectionRoutines()
    {
        GridFixture f;
        for (int i = 0; i < 10; ++i) {
            f.insert(f.today, QString("10:00:%1").arg(i, 2, 10, QChar('0')));
        }
        QVERIFY(f.grid().getAllData(f.today));
        QCOMPARE(f.grid().count(), 10);
        // Row 8 becomes the only selection and the anchor, and the toggles that follow do not move
        // it, since the later ranges still count from 8.
        f.grid().setSingleGridRowSelected(8);
        f.grid().setGridRowSelectedRange(5); // anchor 8: rows 5, 6 and 7 join
        QCOMPARE(f.grid().selectedRows(), QVariantList({8, 5, 6, 7}));
        f.grid().toggleGridRowSelected(6);
        f.grid().toggleGridRowSelected(2);
        QCOMPARE(f.grid().selectedRows(), QVariantList({8, 5, 7, 2}));
        f.grid().setGridRowSelectedRange(9); // anchor 8: row 9 joins
        QCOMPARE(f.grid().selectedRows(), QVariantList({8, 5, 7, 2, 9}));
        // The per-row "selected" flags ignore selection order: rows 2, 5, 7, 8 and 9 are true,
        // matching the set in selectedRows.
        QList<bool> flags;
        for (int i = 0; i < 10; ++i) {
            flags << f.grid().get(i).value("selected").toBool();
        }
        QCOMPARE(flags,
                 QList<bool>({false, false, true, false, false, true, false, true, true, true}));
        // The spy starts just before this range call, so only its dataChanged emissions are
        // examined.
        QSignalSpy changed(&f.grid(), &GridDataModel::dataChanged);
        f.grid().setGridRowSelectedRange(4); // anchor 8: rows 4 and 6 join, 5 and 7 stay once
        QCOMPARE(f.grid().selectedRows(), QVariantList({8, 5, 7, 2, 9, 4, 6}));
        // The views hear of the flags of the rows that joined.
        const int selectedRole = f.grid().roleNames().key("selected");
        QSet<int> told;
        // Each dataChanged carries top-left index, bottom-right index and roles. Only signals
        // naming the selected role count, and every row in their span is collected.
        for (const QList<QVariant>& signal : std::as_const(changed)) {
            if (signal.at(2).value<QList<int>>().contains(selectedRole)) {
                for (int row = signal.at(0).toModelIndex().row();
                     row <= signal.at(1).toModelIndex().row(); ++row) {
                    told << row;
                }
            }
        }
        QVERIFY(told.contains(4) && told.contains(6));
        // A single selection drops all earlier ones, so one row and one item remain.
        f.grid().setSingleGridRowSelected(0);
        QCOMPARE(f.grid().selectedRows(), QVariantList({0}));
        QCOMPARE(f.grid().selectedItems().size(), 1);
    }

    // leftPadTrim right-aligns the text in the width and cuts longer text to its first width
    // characters. A missing or empty value gives blanks, and a field the flags switch off gives an
    // empty cell. For example, "0" at width 2 gives " 0" and "Following ship" at width 8 gives
    // "Followin".
    void cells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("cell");
        QTest::newRow("Beaufort 0") << QVariant("0") << 2 << "beaufort"
                                    << " 0";
        QTest::newRow("missing") << QVariant() << 2 << "beaufort"
                                 << "  ";
        QTest::newRow("empty") << QVariant("") << 3 << ""
                               << "   ";
        QTest::newRow("cut") << QVariant("Following ship") << 8 << ""
                             << "Followin";
        QTest::newRow("hidden") << QVariant("kelp") << 20 << "comments"
                                << "";
        QTest::newRow("shown") << QVariant("kelp") << 6 << "age"
                               << "  kelp";
    }

    void cells()
    {
        QFETCH(QVariant, value);
        QFETCH(int, width);
        QFETCH(QString, option);
        QFETCH(QString, cell);
        // Only "comments" is hidden. Options absent from the map, such as "beaufort" or the empty
        // one, are shown like "age".
        const QVariantMap flags{{"comments", false}, {"age", true}};
        QCOMPARE(GridDataModel::leftPadTrim(value, width, option, flags), cell);
    }

    void hiddenColumnsKeepTheirSeparators()
    {
        GridFixture f;
        // Three optional values, of which only comments is switched off below.
        f.insert(f.today, "10:00:00",
                 {{"comments", "kelp"}, {"flock_id", "F1"}, {"beaufort", "0"}});
        f.grid().setOptionalFields({{"comments", false}});
        f.grid().getAllData(f.today);
        const QString values =
            f.grid().data(f.grid().index(0), f.grid().roleNames().key("values")).toString();
        // The exact blank runs before "F1" pin the layout of the trailing columns with comments
        // off; the whole line is printed if the check fails.
        QVERIFY2(values.endsWith(QString(10, ' ') + "    " + QString(33, ' ') + "F1"),
                 qPrintable(values));
        QVERIFY(values.contains("   0  ")); // Beaufort 0 right-aligned in its cell
        QVERIFY(!values.contains("kelp"));
    }

    // The header names each column right above its values: a value ends where its
    // column's name ends, and a hidden column is gone from both.
    void headerStandsAboveItsColumns()
    {
        // Sex is switched on and comments off, so the header must show one column and drop the
        // other.
        GridFixture f;
        f.insert(f.today, "10:00:00",
                 {{"species", "NOFU"},
                  {"count", "12"},
                  {"sex", "Male"},
                  {"comments", "kelp"},
                  {"flock_id", "F1"}});
        f.grid().setOptionalFields({{"comments", false}, {"sex", true}});
        f.grid().getAllData(f.today);
        const QHash<int, QByteArray> roles = f.grid().roleNames();
        const QModelIndex row = f.grid().index(0);
        // A displayed line is rebuilt from date, time and values with two spaces between, so
        // header positions can be compared with text positions.
        const QString text = f.grid().data(row, roles.key("date")).toString() + "  " +
                             f.grid().data(row, roles.key("time")).toString() + "  " +
                             f.grid().data(row, roles.key("values")).toString();
        const QString header = f.grid().header();
        // Equal length shows that no column is in one and missing from the other.
        QCOMPARE(header.size(), text.size());
        QVERIFY(header.startsWith("Date        Time"));
        // Index just past the first occurrence of the word, that is, where its column ends.
        const auto endOf = [](const QString& line, const QString& word) {
            return line.indexOf(word) + word.size();
        };
        QCOMPARE(endOf(header, "Sp."), endOf(text, "NOFU"));
        // "  12" carries its leading blanks so it matches the right-aligned count and not another
        // occurrence of 12.
        QCOMPARE(endOf(header, "Cnt"), endOf(text, "  12"));
        QCOMPARE(endOf(header, "Sex"), endOf(text, "Male"));
        QCOMPARE(endOf(header, "Flock ID"), endOf(text, "F1"));
        QVERIFY(!header.contains("Comments"));

        // Changing the optional fields must announce the header change exactly once and bring the
        // Comments column back.
        QSignalSpy headerChanged(&f.grid(), &GridDataModel::optionalFieldsChanged);
        f.grid().setOptionalFields({{"comments", true}, {"sex", true}});
        QCOMPARE(headerChanged.count(), 1);
        QVERIFY(f.grid().header().contains("Comments"));
    }

    // Dates come from rows of every type: today holds only a GPS row. The list runs newest first,
    // with "all dates" last.
    void datesAndAllDates()
    {
        GridFixture f;
        const QDate now = QDate::currentDate();
        f.insert(now.addDays(-3).toString(Qt::ISODate), "09:00:00");
        f.insert(f.today, "08:00:00", {}, "GPS");
        f.insert(now.addDays(-1).toString(Qt::ISODate), "07:00:00", {}, "DEL");
        f.insert(now.addDays(-1).toString(Qt::ISODate), "06:00:00");
        f.grid().setEditDataInputModel(f.today);
        QCOMPARE(f.grid().dates(),
                 QStringList({f.today, now.addDays(-1).toString(Qt::ISODate),
                              now.addDays(-3).toString(Qt::ISODate), "all dates"}));
        // Under "all dates" the grid orders by date and time across days and keeps DEL and GPS
        // rows. The rows come out as day −3 09:00, day −1 06:00, day −1 07:00 DEL and today 08:00
        // GPS.
        f.grid().getAllData("all dates");
        QCOMPARE(f.grid().count(), 4);
        QCOMPARE(f.grid().get(0).value("time").toString(), QString("09:00:00"));
        QCOMPARE(f.grid().get(1).value("time").toString(), QString("06:00:00"));
        QCOMPARE(f.grid().get(2).value("type").toString(), QString("DEL"));
        QCOMPARE(f.grid().get(3).value("type").toString(), QString("GPS"));
    }

    void rowsAreOrderedAsSqlOrdersDateAndTime_data()
    {
        QTest::addColumn<QList<QStringList>>("rows"); // date, time, type; in storage order
        using R = QList<QStringList>;
        // Rows sharing the second 08:00:00 on the same date differ only in type, so the type
        // decides: BEG, GPS, USER.
        QTest::newRow("program's own shapes, one second ordered by type")
            << R{{"2026-06-02", "08:00:00", "USER"}, {"2026-06-01", "23:59:59", "GPS"},
                 {"2026-06-02", "08:00:00", "GPS"},  {"2026-06-01", "00:00:00", "USER"},
                 {"2026-06-02", "07:59:59", "DEL"},  {"2026-06-02", "08:00:00", "BEG"}};
        // Nonstandard texts sort as plain strings. "9:00:00" comes after "10:00:00" because '9' is
        // above '1', and the empty time comes before any other time on its date.
        QTest::newRow("other shapes order as texts")
            << R{{"2026-06-02", "9:00:00", "USER"},  {"2026-06-02", "10:00:00", "USER"},
                 {"2026-6-1", "08:00:00", "USER"},   {"2026-06-02", "", "GPS"},
                 {"2026-06-02", "10:00:00", "GPS"},  {"2026-06-01", "08:00:00", "DEL"},
                 {"2026-06-02", "10:00:00 ", "BEG"}, {"2026-06-02", "10:00", "END"}};
    }

    void rowsAreOrderedAsSqlOrdersDateAndTime()
    {
        QFETCH(QList<QStringList>, rows);
        // The same second and type twice replaces the earlier row, so no two rows tie.
        GridFixture f;
        for (const QStringList& row : rows) {
            f.insert(row.at(0), row.at(1), {}, row.at(2));
        }
        // The expected order is read from SQLite itself, so the grid must agree with whatever
        // ORDER BY date, time, type gives for these texts.
        QSqlQuery sql(f.core.database().connection().open().value());
        QVERIFY(sql.exec("SELECT date, time, type FROM observations ORDER BY date, time, type"));
        QList<QStringList> expected;
        while (sql.next()) {
            expected << QStringList{sql.value(0).toString(), sql.value(1).toString(),
                                    sql.value(2).toString()};
        }
        QVERIFY(f.grid().getAllData("all dates"));
        QList<QStringList> shown;
        for (int i = 0; i < f.grid().count(); ++i) {
            const QVariantMap item = f.grid().get(i);
            shown << QStringList{item.value("date").toString(), item.value("time").toString(),
                                 item.value("type").toString()};
        }
        QCOMPARE(shown, expected);
    }

    // Two selected rows differ in species but share vessel, and their count is stored once as a
    // number and once as text.
    void batchDialogSeesTheCommonValues()
    {
        GridFixture f;
        f.insert(f.today, "10:00:00", {{"species", "NOFU"}, {"vessel", "Tiglax"}, {"count", 3}});
        f.insert(f.today, "10:00:01", {{"species", "BLKI"}, {"vessel", "Tiglax"}, {"count", "3"}});
        f.grid().getAllData(f.today);
        f.grid().setSingleGridRowSelected(0);
        f.grid().toggleGridRowSelected(1);
        const QVariantMap common = f.grid().commonValues();
        // A differing field is left out rather than shown as empty.
        QVERIFY(!common.contains("species"));
        QCOMPARE(common.value("vessel").toString(), QString("Tiglax"));
        QCOMPARE(common.value("count").toString(), QString("3"));
        // The record field is never offered for a batch value.
        QVERIFY(!common.contains("record"));
        // An empty list counts as all equal, and 3 and "3" compare equal, which is why count
        // appears in the common values.
        QVERIFY(GridDataModel::arrayAllEqual({}));
        QVERIFY(GridDataModel::arrayAllEqual({3, "3"}));
    }

    void editFormsAreFilledFromTheListAndFromTheSelection()
    {
        GridFixture f;
        f.insert(
            f.today, "10:00:00",
            {{"species", "NOFU"}, {"obs_side_io", "Inshore"}, {"vessel", "Tiglax"}, {"record", 3}});
        f.insert(f.today, "10:00:01", {{"species", "BLKI"}, {"vessel", "Tiglax"}}, "GPS");
        f.core.lifecycle().getAllObservations();

        // Item 0 of the observation list opens single editing under its record number, 3, and
        // fills both the user and survey edit forms.
        f.core.updater().fillEditForms(f.core.observations().get(0));
        QVERIFY(f.core.session().isEditing());
        QCOMPARE(f.core.session().editingRecord(), 3);
        QCOMPARE(f.core.editUserFields().obsSideIO(), QString("Inshore"));
        QCOMPARE(f.core.editUserFields().time(), QString("10:00:00"));
        QCOMPARE(f.core.editSurveyFields().vessel(), QString("Tiglax"));
        f.core.updater().endEditing();

        // An observation without a side after one with "Inshore" shows no side.
        QVariantMap sideless = f.core.observations().get(0);
        sideless["obsSideIO"] = "";
        f.core.updater().fillEditForms(sideless);
        QCOMPARE(f.core.editUserFields().obsSideIO(), QString());
        f.core.updater().endEditing();

        f.grid().getAllData(f.today);
        // With no row selected, fillBatchForms reports false and fills nothing.
        QVERIFY(!f.core.updater().fillBatchForms()); // nothing selected
        f.grid().setSingleGridRowSelected(0);
        f.grid().toggleGridRowSelected(1);
        QVERIFY(f.core.updater().fillBatchForms());
        QCOMPARE(f.core.editMultipleUserFields().species(), QString()); // they differ
        QCOMPARE(f.core.editMultipleSurveyFields().vessel(), QString("Tiglax"));
        QCOMPARE(f.core.editMultipleUserFields().date(), f.today);
        // The batch type is empty because the selected rows' types differ.
        QCOMPARE(f.core.updater().batchType(), QString()); // USER and GPS
        f.core.updater().endEditing();
    }

    // updateObs finds the row by record 4 and writes the edited form fields over it. The edit
    // form's latitude and the stored gps_time stay as they were, and a null comment stays null.
    void singleUpdateOfTodaysObservationFollowsInListAndMap()
    {
        GridFixture f;
        f.insert(
            f.today, "10:00:00",
            {{"species", "NOFU"}, {"record", 4}, {"latitude_wgs84", 57.5}, {"gps_time", "stamp"}});
        f.core.lifecycle().getAllObservations();
        QSignalSpy removed(&f.core.lifecycle(), &ObservationLifecycle::deleteObservationPoint);
        QSignalSpy drawn(&f.core.lifecycle(), &ObservationLifecycle::displayObservationPoint);
        ObservationForm& form = f.core.editUserFields();
        form.setDate(f.today);
        form.setTime("10:00:00");
        form.setLat("1.0"); // not stored by an update
        form.setSpecies("BLKI");
        form.setCount("7");
        // An OFF-TX bin forces the stored transect to OFF, although the survey form says ON.
        form.setBin("OFF-TX");
        f.core.editSurveyFields().setOnOffTransect("ON");
        f.core.updater().updateObs(4);

        const QVariantMap row = f.stored("10:00:00");
        QCOMPARE(row.value("species").toString(), QString("BLKI"));
        QCOMPARE(row.value("count").toInt(), 7);
        QCOMPARE(row.value("on_off_transect").toString(), QString("OFF"));
        QCOMPARE(row.value("latitude_wgs84").toDouble(), 57.5);
        QCOMPARE(row.value("gps_time").toString(), QString("stamp"));
        QVERIFY(row.value("comments").isNull());
        QCOMPARE(f.core.observations().get(0).value("species").toString(), QString("BLKI"));
        QCOMPARE(f.core.observations().count(), 1);
        // The map point is redrawn: one removal and one display for the updated observation.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(drawn.count(), 1);
        QCOMPARE(f.guard.messages("INFO").last(), "updated obs " + f.today + " 10:00:00 USER");
    }

    // After clear, neither species nor comment is set, so updateObs leaves the row alone and
    // nothing is logged.
    void singleUpdateWithoutSpeciesOrCommentDoesNothing()
    {
        GridFixture f;
        f.insert(f.today, "10:00:00", {{"species", "NOFU"}});
        f.core.editUserFields().clear();
        f.core.editUserFields().setDate(f.today);
        f.core.editUserFields().setTime("10:00:00");
        f.core.updater().updateObs(1);
        QCOMPARE(f.stored("10:00:00").value("species").toString(), QString("NOFU"));
        QVERIFY(f.guard.entries().isEmpty());
    }

    // With the forms cleared and batch type DEL, both rows only change type. The second has no
    // record number and must still be matched.
    void batchDeleteChangesOnlyTheType()
    {
        GridFixture f;
        f.insert(f.today, "10:00:00", {{"species", "NOFU"}, {"record", 1}});
        f.insert(f.today, "10:00:05", {{"species", "BLKI"}}); // no record number
        f.grid().getAllData(f.today);
        f.grid().setSingleGridRowSelected(0);
        f.grid().toggleGridRowSelected(1);
        f.core.editMultipleUserFields().clear();
        f.core.updater().setBatchType("DEL");
        f.core.updater().updateMultipleObs();

        for (const char* time : {"10:00:00", "10:00:05"}) {
            const QVariantMap row = f.stored(time, "DEL");
            QVERIFY2(!row.isEmpty(), time);
            QVERIFY(row.value("comments").isNull()); // a missing value stays missing
        }
        QCOMPARE(f.stored("10:00:00", "DEL").value("species").toString(), QString("NOFU"));
        QCOMPARE(f.stored("10:00:05", "DEL").value("species").toString(), QString("BLKI"));
    }

    // The range selects both rows, so the species reaches the GPS track point too. Only the USER
    // row has an OFF-TX bin, which turns its transect OFF, while the GPS row keeps ON.
    void batchValuesReachTrackPointsAndBinDecidesTheTransect()
    {
        GridFixture f;
        f.insert(f.today, "10:00:00", {{"bin", "OFF-TX"}, {"on_off_transect", "ON"}});
        f.insert(f.today, "10:00:10", {{"on_off_transect", "ON"}}, "GPS");
        f.grid().getAllData(f.today);
        f.grid().setSingleGridRowSelected(0);
        f.grid().setGridRowSelectedRange(1);
        f.core.editMultipleUserFields().clear();
        f.core.editMultipleUserFields().setSpecies("TBMU");
        // An empty batch type keeps each row's own type.
        f.core.updater().setBatchType("");
        f.core.updater().updateMultipleObs();
        QCOMPARE(f.stored("10:00:00").value("on_off_transect").toString(), QString("OFF"));
        QCOMPARE(f.stored("10:00:10", "GPS").value("on_off_transect").toString(), QString("ON"));
        QCOMPARE(f.stored("10:00:10", "GPS").value("species").toString(), QString("TBMU"));
    }

    // "Problems": only the rows the data checks flag, each with its findings; a batch edit
    // that fixes a row takes it out, and the filter off shows every row again.
    void problemsFilterShowsTheFlaggedRowsUntilFixed()
    {
        GridFixture f;
        // A validation list holding only NOFU and BLKI is written into the test directory, so
        // "XXXX" below is unknown.
        QFile species(f.dir.filePath("species.json"));
        QVERIFY(species.open(QIODevice::WriteOnly));
        species.write(R"(["NOFU", "BLKI"])");
        species.close();
        f.core.settings().setSpeciesValidationListFilename(species.fileName());
        const QVariantMap sighting{{"species", "NOFU"},
                                   {"count", 2},
                                   {"latitude_wgs84", 57.1},
                                   {"longitude_wgs84", -170.2},
                                   {"on_off_transect", "OFF"}};
        // Copies the valid sighting and overrides the given keys. An empty QVariant leaves that
        // field without a value.
        const auto with = [&sighting](const QVariantMap& changes) {
            QVariantMap row = sighting;
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                row.insert(it.key(), it.value());
            }
            return row;
        };
        // The day's track runs before and after the sightings.
        f.insert(f.today, "09:59:50", with({{"species", QVariant()}, {"count", QVariant()}}),
                 "GPS");
        f.insert(f.today, "10:00:00", sighting);
        f.insert(f.today, "10:00:10", with({{"count", 0}}));
        f.insert(f.today, "10:00:20",
                 with({{"species", "XXXX"},
                       {"latitude_wgs84", QVariant()},
                       {"longitude_wgs84", QVariant()}}));
        f.insert(f.today, "10:00:30", with({{"species", QVariant()}, {"count", QVariant()}}),
                 "GPS");
        QVERIFY(f.grid().getAllData(f.today));
        QCOMPARE(f.grid().count(), 5);
        // With the filter off, no check runs and no findings are kept.
        QCOMPARE(f.grid().problemsOf(2), QString()); // not checked while the filter is off

        f.grid().setProblemsOnly(true);
        // The check finishes after setProblemsOnly returns, so QTRY waits for the row count and
        // then for checkingProblems to drop.
        QTRY_COMPARE(f.grid().count(), 2);
        QTRY_VERIFY(!f.grid().checkingProblems());
        QCOMPARE(f.grid().get(0).value("time").toString(), QString("10:00:10"));
        QCOMPARE(f.grid().get(1).value("time").toString(), QString("10:00:20"));
        const int problemsRole = f.grid().roleNames().key("problems");
        // A row's findings appear under the "problems" role, one per line, as the second row shows
        // with two.
        QCOMPARE(f.grid().data(f.grid().index(0), problemsRole).toString(),
                 QString("sighting with a count of 0"));
        QCOMPARE(f.grid().data(f.grid().index(1), problemsRole).toString(),
                 QString("sighting without a position\n"
                         "species \"XXXX\" is not in the validation list"));

        // The count corrected in the batch dialog: that row leaves the list.
        f.grid().setSingleGridRowSelected(0);
        // Filtering leaves only the count-0 row at index 0, so the batch edit reaches that row
        // alone.
        QVERIFY(f.core.updater().fillBatchForms());
        f.core.editMultipleUserFields().setCount("3");
        f.core.updater().updateMultipleObs();
        QCOMPARE(f.stored("10:00:10").value("count").toInt(), 3);
        // The fixed row drops out after the recheck, leaving the unknown species.
        QTRY_COMPARE(f.grid().count(), 1);
        QCOMPARE(f.grid().get(0).value("time").toString(), QString("10:00:20"));

        // Another date holds no problem.
        f.grid().getAllData("2001-01-01");
        QTRY_VERIFY(!f.grid().checkingProblems());
        QCOMPARE(f.grid().count(), 0);

        f.grid().getAllData(f.today);
        f.grid().setProblemsOnly(false);
        // Filter off: all five rows return and the earlier findings are cleared.
        QCOMPARE(f.grid().count(), 5);
        QCOMPARE(f.grid().problemsOf(2), QString());
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void batchRowThatMatchesNothingIsAWarning()
    {
        GridFixture f;
        f.insert(f.today, "10:00:00", {{"species", "NOFU"}});
        f.grid().getAllData(f.today);
        f.grid().setSingleGridRowSelected(0);
        // The row goes under the grid before the update.
        QSqlQuery(f.core.database().connection().open().value()).exec("DELETE FROM observations");
        // The update finds no stored row to change. It logs exactly one warning and does not write
        // the row back.
        f.core.updater().updateMultipleObs();
        const QStringList warnings = f.guard.messages("WARNING");
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.last().startsWith("updateMultipleObs: no stored row matches "));
        QVERIFY(f.stored("10:00:00").isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestReviewGrid)
#include "tst_ReviewGrid.moc"
