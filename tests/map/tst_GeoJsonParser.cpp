/*
 * Checks that GeoJsonParser turns GeoJSON text into a list of map items. Each item is a map with a
 * "type", a "geometryData" whose "arr" list holds QGeoCoordinates, and "geometryProperties" copied
 * from the feature's properties. The fixture opens a DiagnosticLog over a database in a temporary
 * folder, and the parser reports through that log. initTestCase must create the database tables
 * before any case runs. Each case wraps its work in a LogGuard, which lets it read the logged
 * lines by level and declare an error it expects.
 */
#include "LogGuard.h"
#include "map/GeoJsonParser.h"
#include "store/DatabaseConnection.h"
#include "store/DiagnosticLog.h"
#include "store/ObservationDatabase.h"

#include <QFile>
#include <QGeoCoordinate>
#include <QTemporaryDir>
#include <QtTest>

// Survey-area GeoJSON into map items, on real files and small documents of the cases
// the map must draw or skip.
class TestGeoJsonParser : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir and before m_log and m_parser, and members are built in declaration
    // order. So the storage file lies in the temporary folder, the log gets a connection, and the
    // parser gets a log.
    DatabaseConnection m_connection{m_dir.filePath("storage")};
    DiagnosticLog m_log{m_connection};
    GeoJsonParser m_parser{m_log};

    // Reads a sample from the source tree as UTF-8. If the file cannot be opened, readAll gives
    // nothing and the result is an empty string, which the item-count checks of the caller then
    // reject.
    static QString file(const QString& name)
    {
        QFile data(PELAGRIN_SOURCE_DIR "/tests/data/geojson/" + name);
        data.open(QIODevice::ReadOnly);
        return QString::fromUtf8(data.readAll());
    }

    // Pastes a geometry and a properties object, both as raw JSON text without escaping, into a
    // Feature. For example, feature(R"({"type":"Point","coordinates":[1,2]})") gives
    // {"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[1,2]}}.
    static QString feature(const QString& geometry, const QString& properties = "{}")
    {
        return R"({"type":"Feature","properties":)" + properties + R"(,"geometry":)" + geometry +
               "}";
    }

    // Any key missing along the way gives an empty QVariant, so a malformed item yields an empty
    // list and fails a size check instead of crashing.
    static QVariantList coordinatesOf(const QVariant& item)
    {
        return item.toMap().value("geometryData").toMap().value("arr").toList();
    }

private slots:
    // Runs once for the whole class, so the log tables exist before the first case writes to them.
    void initTestCase()
    {
        ObservationDatabase database(m_connection, m_log);
        QVERIFY(database.dbInit().ok());
    }

    void realFiles()
    {
        LogGuard guard(m_log);
        const QVariantList collection =
            m_parser.parseGeoJson(file("s1.5_featurecollection.geojson"));
        QCOMPARE(collection.size(), 3);
        QCOMPARE(collection.at(0).toMap().value("type").toString(), QString("Point"));
        QCOMPARE(coordinatesOf(collection.at(0)).first().value<QGeoCoordinate>(),
                 QGeoCoordinate(0.5, 102.0));
        QCOMPARE(collection.at(0).toMap().value("geometryProperties").toMap().value("prop0"),
                 QVariant("value0"));
        QCOMPARE(collection.at(2).toMap().value("type").toString(), QString("Polygon"));

        const QVariantList track = m_parser.parseGeoJson(file("Bering_Strait_Ship_Track.geojson"));
        QCOMPARE(track.size(), 1);
        // One feature stays one item, and its coordinate list must hold every vertex the file
        // gives.
        QCOMPARE(coordinatesOf(track.first()).size(), 451);

        const QVariantList region = m_parser.parseGeoJson(file("Chukchi_Sea_NSIDC.geojson"));
        QCOMPARE(region.size(), 1);
        QCOMPARE(region.first().toMap().value("geometryProperties").toMap().value("name"),
                 QVariant("Chukchi Sea NSIDC"));
    }

    void singleFeaturePolygonWithHoleAndMultiPolygon()
    {
        LogGuard guard(m_log);
        const QVariantList single =
            m_parser.parseGeoJson(feature(R"({"type":"Point","coordinates":[-170.25,57.15,12.5]})",
                                          R"({"radius":500,"color":"red"})"));
        QCOMPARE(single.size(), 1);
        // GeoJSON lists longitude first and QGeoCoordinate takes latitude first, so [-170.25,
        // 57.15] becomes latitude 57.15, longitude -170.25.
        QCOMPARE(coordinatesOf(single.first()).first().value<QGeoCoordinate>(),
                 QGeoCoordinate(57.15, -170.25)); // the altitude is not drawn
        QCOMPARE(single.first().toMap().value("geometryProperties").toMap().value("radius"),
                 QVariant(500));

        // The second ring is a hole inside the first, and it is not drawn.
        const QVariantList withHole = m_parser.parseGeoJson(
            feature(R"({"type":"Polygon","coordinates":[[[100,0],[101,0],[101,1],[100,1],[100,0]],
                       [[100.8,0.8],[100.8,0.2],[100.2,0.2],[100.2,0.8],[100.8,0.8]]]})"));
        QCOMPARE(coordinatesOf(withHole.first()).size(), 5); // the outer ring only

        // Each of the three parts is a closed triangle of four positions. The first item is the
        // first part, typed as a Polygon, and its second vertex [2,1] becomes latitude 1,
        // longitude 2.
        const QVariantList parts = m_parser.parseGeoJson(feature(
            R"({"type":"MultiPolygon","coordinates":[[[[1,1],[2,1],[2,2],[1,1]]],
               [[[5,5],[6,5],[6,6],[5,5]]],[[[8,8],[9,8],[9,9],[8,8]]]]})"));
        QCOMPARE(parts.first().toMap().value("type").toString(), QString("Polygon"));
        QCOMPARE(coordinatesOf(parts.first()).size(), 4);
        QCOMPARE(coordinatesOf(parts.first()).at(1).value<QGeoCoordinate>(), QGeoCoordinate(1, 2));
    }

    void unsupportedAndOffTheGlobeFeaturesAreSkipped()
    {
        LogGuard guard(m_log);
        // Four features: a MultiLineString, a LineString reaching latitude 95 (off the globe), a
        // valid LineString, and a feature with no geometry. Only the valid LineString comes out,
        // and only the unsupported type is checked in the debug log.
        const QString collection =
            R"({"type":"FeatureCollection","features":[)" +
            feature(R"({"type":"MultiLineString","coordinates":[[[1,1],[2,2]]]})") + "," +
            feature(R"({"type":"LineString","coordinates":[[1,1],[2,95]]})") + "," +
            feature(R"({"type":"LineString","coordinates":[[1,1],[2,2]]})") + "," +
            R"({"type":"Feature","properties":{}})" + "]}";
        const QVariantList items = m_parser.parseGeoJson(collection);
        QCOMPARE(items.size(), 1);
        QVERIFY(guard.messages("DEBUG").contains("Unsupported GeoJSON type: MultiLineString"));
    }

    // Every row must make the whole parse fail. In the row with a Polygon lacking coordinates, the
    // valid LineString before it is discarded too.
    void brokenFilesDrawNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "<kml></kml>";
        QTest::newRow("empty file") << "";
        QTest::newRow("collection without features") << R"({"type":"FeatureCollection"})";
        QTest::newRow("feature without coordinates")
            << R"({"type":"FeatureCollection","features":[)" +
                   feature(R"({"type":"LineString","coordinates":[[1,1],[2,2]]})") + "," +
                   feature(R"({"type":"Polygon"})") + "]}";
        QTest::newRow("position of text") << feature(R"({"type":"Point","coordinates":["a","b"]})");
    }

    void brokenFilesDrawNothing()
    {
        QFETCH(QString, text);
        LogGuard guard(m_log);
        // The guard is told to expect this error prefix. The count of ERROR lines then shows that
        // the failure is logged once, not once per bad feature.
        guard.expectError("parseGeoJson error: ");
        QCOMPARE(m_parser.parseGeoJson(text), QVariantList());
        QCOMPARE(guard.messages("ERROR").size(), 1);
    }

    void otherDocumentsGiveNoItems()
    {
        LogGuard guard(m_log);
        // A bare geometry that is neither a Feature nor a FeatureCollection yields no items, and
        // unlike the broken rows no error is expected.
        QCOMPARE(m_parser.parseGeoJson(R"({"type":"Point","coordinates":[1,2]})"), QVariantList());
    }
};

QTEST_GUILESS_MAIN(TestGeoJsonParser)
#include "tst_GeoJsonParser.moc"
