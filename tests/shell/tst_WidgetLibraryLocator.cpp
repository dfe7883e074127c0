/*
 * Tests that WidgetLibraryLocator::findImportDirectory, given an executable's folder, returns the
 * folder that holds a PelagrinWidgetLibrary folder with a qmldir file. The search can climb above
 * the executable, as the row that finds the library two levels up shows, and it falls back to the
 * filesystem root when nothing matches. Each data row builds a fresh tree inside its own temporary
 * directory.
 */
#include "WidgetLibraryLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestWidgetLibraryLocator : public QObject
{
    Q_OBJECT

private slots:
    void search_data()
    {
        // The "-" row builds no library at all, so only the decoy exists and the search must end
        // at the root.
        QTest::addColumn<QString>("libraryIn"); // relative to the temporary root; "-" for none
        QTest::addColumn<QString>("executableIn");
        QTest::addColumn<QString>("expected"); // relative to the temporary root; "/" for the root

        QTest::newRow("beside the executable") << "app/bin"
                                               << "app/bin"
                                               << "app/bin";
        QTest::newRow("two levels up") << "app"
                                       << "app/bin/release"
                                       << "app";
        QTest::newRow("nowhere: the root") << "-"
                                           << "app/bin"
                                           << "/";
    }

    void search()
    {
        QFETCH(QString, libraryIn);
        QFETCH(QString, executableIn);
        QFETCH(QString, expected);

        QTemporaryDir root;
        QDir base(root.path());
        QVERIFY(base.mkpath(executableIn));
        if (libraryIn != "-") {
            QVERIFY(base.mkpath(libraryIn + "/PelagrinWidgetLibrary"));
            QFile qmldir(base.filePath(libraryIn + "/PelagrinWidgetLibrary/qmldir"));
            // Opening for writing creates an empty qmldir, so its presence alone must be enough to
            // match.
            QVERIFY(qmldir.open(QIODevice::WriteOnly));
        }
        // A decoy: the folder without its qmldir does not count.
        QVERIFY(base.mkpath(executableIn + "/../PelagrinWidgetLibrary"));

        const QString found =
            WidgetLibraryLocator::findImportDirectory(base.filePath(executableIn));
        // Other expectations go through absolutePath, so the comparison is against a normalised
        // absolute path rather than the raw joined string.
        const QString wanted =
            expected == "/" ? QDir::rootPath() : QDir(base.filePath(expected)).absolutePath();
        QCOMPARE(found, wanted);
    }
};

QTEST_GUILESS_MAIN(TestWidgetLibraryLocator)
#include "tst_WidgetLibraryLocator.moc"
