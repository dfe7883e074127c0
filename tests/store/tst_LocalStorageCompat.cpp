/*
 * Checks that the store's database and Qt Quick Local Storage use one and the same file. A QML
 * object opens the database through LocalStorage, and the C++ side opens the engine's offline
 * storage path through DatabaseConnection. In one direction, QML writes an observations table
 * without flock_id, and dbInit must then add the column, log the migration and leave the table
 * readable from QML. In the other direction, a row written by ObservationDatabase must read back
 * through Local Storage. cleanup drops the process-wide Local Storage connection so that each test
 * opens its own temporary file.
 */
#include "LogGuard.h"
#include "store/AppIdentity.h"
#include "store/DiagnosticLog.h"
#include "store/LocalStorageLocation.h"
#include "store/ObservationDatabase.h"
#include "store/ObservationSchema.h"

#include <memory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Qt Quick Local Storage, driven from QML as an earlier release of the logger did.
static const char* localStorageScript = R"QML(
import QtQuick
import QtQuick.LocalStorage

QtObject {
    function open() {
        return LocalStorage.openDatabaseSync("Pelagrin", "", "Pelagrin db", 67108864)
    }
    function writeOlderDatabase(createObservations) {
        open().transaction(function(tx) {
            tx.executeSql(createObservations)
            tx.executeSql("CREATE TABLE settings (key text, value text)")
            tx.executeSql("INSERT INTO observations (species, count, date, time, type) " +
                          "VALUES (?, ?, ?, ?, ?)", ["NOFU", 3, "2026-12-15", "10:00:00", "USER"])
        })
    }
    function readObservations() {
        var rows = []
        open().readTransaction(function(tx) {
            var result = tx.executeSql("SELECT species, count, flock_id FROM observations")
            for (var i = 0; i < result.rows.length; ++i) {
                var r = result.rows.item(i)
                rows.push(r.species + "|" + r.count + "|" + r.flock_id)
            }
        })
        return rows.join(";")
    }
}
)QML";

class TestLocalStorageCompat : public QObject
{
    Q_OBJECT

    std::unique_ptr<QObject> localStorage(QQmlEngine& engine)
    {
        // The component is built from the in-memory QML text. The URL only gives it a name in
        // error messages.
        QQmlComponent component(&engine);
        component.setData(localStorageScript, QUrl("qrc:/localstorage.qml"));
        std::unique_ptr<QObject> object(component.create());
        // create returns null when the QML fails to compile. Printing the errors gives the
        // caller's QVERIFY(storage) failure a visible cause.
        if (!object) {
            qWarning() << component.errors();
        }
        return object;
    }

private slots:
    // Programs without an engine (pelagrin-data) find the program's database where the
    // engine of the program keeps it.
    void defaultOfflineStorageIsTheEngines()
    {
        // The engine is constructed only after apply, so the engine and the store both derive
        // their default path from the same application settings.
        AppIdentity::apply();
        QQmlEngine engine;
        QCOMPARE(LocalStorageLocation::defaultOfflineStoragePath(), engine.offlineStoragePath());
    }

    // Local Storage keeps its connection by database name for the whole process;
    // each test starts with none.
    void cleanup()
    {
        // The connection name is the hex MD5 of the database name. Removing it makes the next
        // test's openDatabaseSync open the file in that test's own temporary folder instead of
        // reusing this one.
        QSqlDatabase::removeDatabase(
            QCryptographicHash::hash("Pelagrin", QCryptographicHash::Md5).toHex());
    }

    void olderLocalStorageDatabaseIsFoundAndMigrated()
    {
        QTemporaryDir dir;
        QQmlEngine engine;
        // Pointing the engine at a temporary folder gives QML and the C++ connection a fresh,
        // shared file.
        engine.setOfflineStoragePath(dir.path());
        auto storage = localStorage(engine);
        QVERIFY(storage);

        QString createOlder = ObservationSchema::createObservationsTable();
        // Removing the flock_id definition from the current CREATE statement gives the older
        // table. If the schema text no longer contains this exact fragment, nothing is removed,
        // and the test finds nothing to migrate.
        createOlder.remove(QStringLiteral(", flock_id text"));
        QVERIFY(QMetaObject::invokeMethod(storage.get(), "writeOlderDatabase",
                                          Q_ARG(QVariant, createOlder)));

        // The C++ side opens the same folder the engine uses, after the QML transaction has
        // committed.
        DatabaseConnection connection(engine.offlineStoragePath());
        DiagnosticLog log(connection);
        ObservationDatabase database(connection, log);
        LogGuard guard(log);
        // dbInit finds flock_id missing, adds it, and logs the INFO message checked below.
        database.dbInit();

        QCOMPARE(
            guard.messages("INFO"),
            QStringList({"Migrating database: adding flock_id column to observations table."}));
        QVERIFY2(guard.clean(), guard.report());

        // Local Storage itself still reads the same file, now with the new column.
        QVariant rows;
        QVERIFY(QMetaObject::invokeMethod(storage.get(), "readObservations",
                                          Q_RETURN_ARG(QVariant, rows)));
        // JavaScript concatenation turns the empty flock_id into "null", which shows that QML sees
        // the added column with no value.
        QCOMPARE(rows.toString(), QString("NOFU|3|null"));
        connection.close();
    }

    void databaseCreatedHereOpensInLocalStorage()
    {
        QTemporaryDir dir;
        {
            // The inner scope destroys the connection, log and database before QML opens the file.
            DatabaseConnection connection(dir.path());
            DiagnosticLog log(connection);
            LogGuard guard(log);
            ObservationDatabase database(connection, log);
            database.dbInit();
            ObservationRow row;
            row.set("species", "BLKI");
            row.set("count", "12");
            row.set("date", "2026-12-16");
            row.set("time", "08:30:00");
            row.set("type", "USER");
            QVERIFY(database.insertObservation(row).ok());
            // The connection is closed before Local Storage reads the file.
            connection.close();
        }
        QQmlEngine engine;
        engine.setOfflineStoragePath(dir.path());
        auto storage = localStorage(engine);
        QVERIFY(storage);
        QVariant rows;
        QVERIFY(QMetaObject::invokeMethod(storage.get(), "readObservations",
                                          Q_RETURN_ARG(QVariant, rows)));
        // flock_id was never set on the row, so it reads back as null through Local Storage.
        QCOMPARE(rows.toString(), QString("BLKI|12|null"));
    }
};

QTEST_MAIN(TestLocalStorageCompat)
#include "tst_LocalStorageCompat.moc"
