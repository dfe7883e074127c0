/*
 * Checks ObservationSchema, the single column table from which the CSV header and order, form and
 * item keys, track-point flags and ObservationRow are derived. One test compares the exchange
 * header text and the two places where CSV order departs from table order. A data-driven test
 * checks each sample column's source and keys. The rest count the columns a track point carries,
 * convert a row to an item, and show how a row orders, replaces and refuses columns.
 */
#include "store/ObservationRow.h"
#include "store/ObservationSchema.h"

#include <QSet>
#include <QtTest>

// The column table that rows, items and CSV files derive from.
class TestObservationSchema : public QObject
{
    Q_OBJECT

private slots:
    void csvFilesHaveTheExchangeHeaderAndOrder()
    {
        // The header is the 40 exchange names joined with commas, in CSV order.
        QCOMPARE(ObservationSchema::csvHeaders().join(','),
                 QString("Vessel,TxWidth,TripID,Transect,Record,PortObs,StarboardObs,"
                         "PortCondition,StarboardCondition,Beaufort,Weather,CloudCover,FogConc,"
                         "IceType,IceConc,On/OffTx,Type,ObsSideIO,ObsSidePS,Species,Count,"
                         "PrimaryBehavior,SecondaryBehavior,Age,Sex,Plumage,Distance,Angle,Bin,"
                         "UserSelect1,UserSelect2,UserText,UserNumeric,Latitude,Longitude,Date,"
                         "Time,GPSTime,Comments,FlockId"));
        const QStringList order = ObservationSchema::columnsInCsvOrder();
        QCOMPARE(order.size(), 40);
        // Collecting the names into a set shows that all 40 are distinct.
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), 40);
        // The two places where the CSV order leaves the table order.
        QCOMPARE(order.at(15), QString("on_off_transect"));
        // In CSV order type follows on_off_transect at index 16, while the table keeps type last.
        QCOMPARE(order.at(16), QString("type"));
        // The CSV ends with time, gps_time, comments and flock_id, whereas the table puts comments
        // before flock_id and gps_time.
        QCOMPARE(order.mid(36, 4), QStringList({"time", "gps_time", "comments", "flock_id"}));
    }

    void eachColumnComesFromOnePlace_data()
    {
        // Each row gives a column name, its expected Source as an int, and its form and item keys.
        // An empty string means the column has no such key.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("formKey");
        QTest::addColumn<QString>("itemKey");
        using S = ObservationSchema::Source;
        QTest::newRow("survey") << "trip_id" << int(S::Survey) << "tripId"
                                << "tripId";
        QTest::newRow("renamed") << "behavior" << int(S::Observation) << "primaryBehavior"
                                 << "primaryBehavior";
        QTest::newRow("position") << "latitude_wgs84" << int(S::Stamp) << "lat"
                                  << "latitude";
        QTest::newRow("record") << "record" << int(S::Computed) << ""
                                << "record";
        // A computed column has no form key; record still has an item key, but gps_time has
        // neither.
        QTest::newRow("creation stamp") << "gps_time" << int(S::Computed) << ""
                                        << "";
    }

    void eachColumnComesFromOnePlace()
    {
        QFETCH(QString, column);
        QFETCH(int, source);
        QFETCH(QString, formKey);
        QFETCH(QString, itemKey);
        const ObservationSchema::Column* found = ObservationSchema::column(column);
        QVERIFY(found);
        QCOMPARE(int(found->source), source);
        QCOMPARE(QString(found->formKey), formKey);
        QCOMPARE(QString(found->key), itemKey);
        // An unknown name yields a null pointer.
        QVERIFY(!ObservationSchema::column("no_such_column"));
    }

    // A track point takes the 15 survey values and the flock from the forms; with
    // record, position, date, time, stamp and type it stores 23 columns.
    void trackPointsCarryTheStickyValues()
    {
        QStringList carried;
        for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
            if (column.onTrackPoint) {
                carried << column.name;
            }
        }
        // 16 carried columns plus the 7 the store fills in (record, latitude, longitude, date,
        // time, gps_time, type) make 23.
        QCOMPARE(carried.size() + 7, 23);
        QVERIFY(carried.contains("flock_id"));
        QVERIFY(carried.contains("on_off_transect"));
        QVERIFY(!carried.contains("species"));
    }

    void itemsCarryEveryValueButTheCreationStamp()
    {
        const QStringList keys = ObservationSchema::itemKeys();
        // 39 keys: every column but gps_time.
        QCOMPARE(keys.size(), 39);
        QVERIFY(!keys.contains("gpsTime"));
        QVariantMap row;
        row.insert("species", "NOFU");
        row.insert("count", 3);
        // An invalid QVariant stands for a NULL column value.
        row.insert("comments", QVariant());
        const QVariantMap item = ObservationSchema::itemFromRow(row);
        QCOMPARE(item.value("species").toString(), QString("NOFU"));
        // The integer 3 comes back as the text "3".
        QCOMPARE(item.value("count").toString(), QString("3"));
        QCOMPARE(item.value("comments").toString(), QString()); // NULL shows as empty
    }

    // A row keeps its columns in the order first set; setting one again replaces its
    // value in place (the insert moves date and time on this way); a name that is no
    // column is refused; empty text is stored as NULL.
    void rowsKeepTheirColumnsInOrderAndReplaceInPlace()
    {
        ObservationRow row;
        QVERIFY(row.set("time", QString("10:15:03")));
        QVERIFY(row.set("species", QString("NOFU")));
        QVERIFY(row.set("date", QString("2026-07-14")));
        QVERIFY(row.set("time", QString("10:15:04")));
        QVERIFY(!row.set("no_such_column", QString("x")));
        // An empty QString is accepted, stored as NULL and still listed as set.
        QVERIFY(row.set("comments", QString()));
        QCOMPARE(row.columns(), QStringList({"time", "species", "date", "comments"}));
        // The second set of time replaced the value at index 0 instead of appending a new one.
        QCOMPARE(row.values().at(0).toString(), QString("10:15:04"));
        QCOMPARE(row.value("date").toString(), QString("2026-07-14"));
        QVERIFY(row.value("comments").isNull());
        // A column that was never set gives an invalid QVariant, which is distinct from the null
        // value of one set empty.
        QVERIFY(!row.value("count").isValid());
        QVERIFY(!row.value("no_such_column").isValid());
        QVERIFY(!ObservationRow().value("species").isValid());
    }
};

QTEST_GUILESS_MAIN(TestObservationSchema)
#include "tst_ObservationSchema.moc"
