/*
 * Tests FileIO, an object with a source path, a read() that returns the file's text, a write()
 * that appends to the file, an error signal and a sourceChanged signal. The read rows show the
 * text as lines joined by \n, with one more \n at the end: "a\r\nb" gives the lines a and b, which
 * become "a\nb\n" plus "\n". They also show that a leading UTF-8 byte-order mark is dropped. Write
 * and source changes are checked for the return value and for which signals they emit.
 */
#include "store/FileIO.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestFileIO : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString fileWith(const QByteArray& content)
    {
        // The static counter gives every call a new file name in the shared directory, including
        // the calls made while read_data builds its rows.
        static int counter = 0;
        const QString path = m_dir.filePath(QString("file%1.txt").arg(++counter));
        QFile file(path);
        // The QFile is closed when it goes out of scope on return, so the content is on disk
        // before the path is used.
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        QTest::newRow("empty source") << QString() << QString() << "source is empty";
        QTest::newRow("missing file")
            << m_dir.filePath("missing.json") << QString() << "Unable to open the file";
        // An empty file has no lines, so read() gives only the final "\n".
        QTest::newRow("empty file") << fileWith("") << "\n" << QString();
        QTest::newRow("CRLF, no final line end") << fileWith("a\r\nb") << "a\nb\n\n" << QString();
        QTest::newRow("final line end") << fileWith("a\n") << "a\n\n" << QString();
        QTest::newRow("blank line kept") << fileWith("a\n\nb\n") << "a\n\nb\n\n" << QString();
        QTest::newRow("byte-order mark dropped")
            << fileWith("\xEF\xBB\xBF{\"k\": \"\xC3\xA9\"}")
            << QString::fromUtf8("{\"k\": \"\xC3\xA9\"}\n\n") << QString();
    }

    void read()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QFETCH(QString, error);

        FileIO file;
        QSignalSpy errors(&file, &FileIO::error);
        file.setSource(source);
        const QString text = file.read();
        QCOMPARE(text, expected);
        // An expected error must arrive exactly once, and it carries its message as its first
        // argument.
        QCOMPARE(errors.count(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty()) {
            QCOMPARE(errors.first().first().toString(), error);
        }
    }

    void writeAppendsAndReportsFailures()
    {
        FileIO file;
        QSignalSpy errors(&file, &FileIO::error);
        QSignalSpy sourceChanges(&file, &FileIO::sourceChanged);

        // Without a source, write() fails without emitting error, as the count checked at the end
        // shows.
        QVERIFY(!file.write("nothing")); // no source yet

        const QString path = m_dir.filePath("export.csv");
        file.setSource(path);
        file.setProperty("source", path);
        // The text is appended as given, so "\r\n" stays as it is, and the next write is encoded
        // as UTF-8.
        QVERIFY(file.write("one\r\n"));
        QVERIFY(file.write(QString::fromUtf8("two \xC3\xA9")));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("one\r\ntwo \xC3\xA9"));

        file.setSource(m_dir.filePath("no/such/folder/export.csv"));
        QVERIFY(!file.write("lost"));
        QCOMPARE(errors.count(), 0);
        // Neither setSource, nor setting the property, nor the later path change emitted
        // sourceChanged here.
        QCOMPARE(sourceChanges.count(), 0);
    }

    void instancesAreIndependent()
    {
        // Each instance reads its own source, so the source is not shared between instances.
        FileIO a;
        FileIO b;
        a.setSource(fileWith("A"));
        b.setSource(fileWith("B"));
        QCOMPARE(a.read(), QString("A\n\n"));
        QCOMPARE(b.read(), QString("B\n\n"));
    }
};

QTEST_GUILESS_MAIN(TestFileIO)
#include "tst_FileIO.moc"
