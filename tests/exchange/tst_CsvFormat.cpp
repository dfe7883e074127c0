/*
 * Tests, as data tables, how CsvFormat writes one field and one line of an export and how
 * CsvRecordReader splits text into records, then that CsvRecordStream reading a device chunk by
 * chunk gives the same records, line numbers and error as the reader over the whole text. The
 * records and streamed helpers gather each record and its starting line until next returns false,
 * then take the error. Another test holds NumberText::shortest to Qt's shortest number text over
 * fixed edge values and seeded random ones, and a last one reads a written line back.
 */
#include "exchange/csv/CsvFormat.h"
#include "exchange/csv/CsvRecordReader.h"
#include "exchange/csv/CsvRecordStream.h"
#include "store/NumberText.h"

#include <cmath>
#include <QBuffer>
#include <QRandomGenerator>
#include <QtTest>

// The field rule of the export and the record rule of the import, as tables.
class TestCsvFormat : public QObject
{
    Q_OBJECT

    static QList<QStringList> records(const QString& text, QString* error = nullptr,
                                      QList<int>* lines = nullptr)
    {
        // next fills fields and returns false at the end or on an error; recordLine is read after
        // each record, so it is the line that record started on.
        CsvRecordReader reader(text);
        QList<QStringList> all;
        QStringList fields;
        while (reader.next(&fields)) {
            all << fields;
            if (lines) {
                *lines << reader.recordLine();
            }
        }
        if (error) {
            *error = reader.error();
        }
        return all;
    }

    // Both out-parameters must be non-null, as they are written without a check.
    static QList<QStringList> streamed(const QByteArray& bytes, QString* error, QList<int>* lines)
    {
        QBuffer file;
        file.setData(bytes);
        file.open(QIODevice::ReadOnly);
        CsvRecordStream stream(file);
        QList<QStringList> all;
        QStringList fields;
        while (stream.next(&fields)) {
            all << fields;
            *lines << stream.recordLine();
        }
        *error = stream.error();
        return all;
    }

private slots:
    void fieldRule_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("written");
        // A missing value is written as the word null, and so is the text null, unquoted; a field
        // is quoted only for a comma, quote, CR or LF, with inner quotes doubled, and blanks alone
        // never cause quoting.
        QTest::newRow("missing") << QVariant() << "null";
        QTest::newRow("plain") << QVariant("NOFU") << "NOFU";
        QTest::newRow("blanks kept") << QVariant("  kelp ") << "  kelp ";
        QTest::newRow("comma") << QVariant("birds, many") << "\"birds, many\"";
        QTest::newRow("quote") << QVariant("a \"big\" one") << "\"a \"\"big\"\" one\"";
        QTest::newRow("line feed") << QVariant("first\nsecond") << "\"first\nsecond\"";
        QTest::newRow("carriage return") << QVariant("a\rb") << "\"a\rb\"";
        QTest::newRow("line feed alone") << QVariant("\n") << "\"\n\"";
        QTest::newRow("carriage return alone") << QVariant("\r") << "\"\r\"";
        QTest::newRow("CR LF alone") << QVariant("\r\n") << "\"\r\n\"";
        QTest::newRow("integer") << QVariant(12) << "12";
        // Doubles take the shortest text that reads back as the same value: 3.0 gives 3.
        QTest::newRow("shortest double") << QVariant(57.1501316666667) << "57.1501316666667";
        QTest::newRow("whole double") << QVariant(3.0) << "3";
        QTest::newRow("word null as text") << QVariant("null") << "null";
    }

    void fieldRule()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, written);
        QCOMPARE(CsvFormat::field(value), written);
    }

    void lineEndsWithOneLineFeed()
    {
        // The missing middle value becomes null and the comma field is quoted; the line ends with
        // a single LF, not CR LF.
        QCOMPARE(CsvFormat::line({"a", QVariant(), "b,c"}), QString("a,null,\"b,c\"\n"));
    }

    void recordRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QStringList>>("expected");
        using R = QList<QStringList>;
        QTest::newRow("plain") << "a,b,c\n" << R{{"a", "b", "c"}};
        QTest::newRow("no final line feed") << "a,b" << R{{"a", "b"}};
        QTest::newRow("unquoted trimmed, quoted kept") << "  a , \" b \" ,c\n"
                                                       << R{{"a", " b ", "c"}};
        QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",x\n" << R{{"say \"hi\"", "x"}};
        QTest::newRow("comma inside quotes") << "\"a,b\",c\n" << R{{"a,b", "c"}};
        QTest::newRow("line break inside quotes") << "\"first\nsecond\",x\nnext,y\n"
                                                  << R{{"first\nsecond", "x"}, {"next", "y"}};
        QTest::newRow("CR LF lines") << "a,b\r\nc,d\r\n" << R{{"a", "b"}, {"c", "d"}};
        QTest::newRow("blank lines skipped") << "a\n   \n\nb\n" << R{{"a"}, {"b"}};
        // A trailing comma gives a final field of null, while empty fields followed by a comma
        // stay empty: ",," reads as two empty fields and null.
        QTest::newRow("trailing comma is null") << "a,b,\n" << R{{"a", "b", "null"}};
        QTest::newRow("trailing comma and blanks") << "a,  \n" << R{{"a", "null"}};
        // After a closing quote, text up to the next comma is dropped; a quote inside an unquoted
        // field is kept as text.
        QTest::newRow("text after a quoted section dropped") << "\"ab\"cd,e\n" << R{{"ab", "e"}};
        QTest::newRow("quote inside a field is text") << "ab\"cd,e\n" << R{{"ab\"cd", "e"}};
        QTest::newRow("empty fields") << ",,\n" << R{{"", "", "null"}};
        QTest::newRow("blanks inside unquoted fields kept") << " a b c ,d  e\n"
                                                            << R{{"a b c", "d  e"}};
        QTest::newRow("lone carriage return is text") << "a\rb,c\n" << R{{"a\rb", "c"}};
    }

    void recordRule()
    {
        QFETCH(QString, text);
        QFETCH(QList<QStringList>, expected);
        QString error;
        QCOMPARE(records(text, &error), expected);
        QCOMPARE(error, QString());
    }

    void unterminatedQuoteEndsWithAnError()
    {
        QString error;
        QList<int> lines;
        // The first record is returned; the one opening a quote that never closes is not, and the
        // error says so.
        const QList<QStringList> read = records("a,b\nc,\"open\nstill open\n", &error, &lines);
        QCOMPARE(read, QList<QStringList>({{"a", "b"}}));
        QVERIFY(error.contains("not closed"));
    }

    void recordsKnowTheLineTheyStartOn()
    {
        QList<int> lines;
        records("h\n\"a\nb\",1\n\nc,2\n", nullptr, &lines);
        QCOMPARE(lines, QList<int>({1, 2, 5}));
    }

    // A file read a chunk at a time gives the records, lines and error of its whole text,
    // wherever a chunk ends: inside a quoted line break, a CR LF, a UTF-8 character, blank
    // lines, an unclosed quote, or a record longer than several chunks.
    void streamReadsAsTheWholeText_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("everyShift");
        QTest::newRow("quoted line break, CR LF, UTF-8")
            << QString("\"first\nsecond \u00e9\",x\r\nnext,\u20ac,\n").toUtf8() << true;
        QTest::newRow("blank lines, doubled quotes")
            << QByteArray("a\n   \n\nb,\"c\"\"d\"\n") << true;
        QTest::newRow("unclosed quote") << QByteArray("a,b\nc,\"open\nstill") << true;
        QTest::newRow("no final line feed") << QByteArray("a,b\nc,d") << true;
        QTest::newRow("record of three chunks")
            << QByteArray("x,\"" + QByteArray(3 * CsvRecordStream::chunkBytes, 'y') +
                          "\n\",z\nlast,one\n")
            << false;
    }

    void streamReadsAsTheWholeText()
    {
        QFETCH(QByteArray, tail);
        QFETCH(bool, everyShift);
        // The prefix is chunkBytes - shift - 1 h's and a LF, so the first chunkBytes bytes end
        // shift bytes into the tail: shift 0 ends the chunk right after that LF, shift 3 three
        // bytes in. Every shift up to the tail's length is tried when everyShift is set.
        for (qsizetype shift = 0; shift <= (everyShift ? tail.size() : 0); ++shift) {
            // The first chunk ends shift bytes into the tail.
            const QByteArray bytes =
                QByteArray(CsvRecordStream::chunkBytes - shift - 1, 'h') + "\n" + tail;
            QString wholeError, streamError;
            QList<int> wholeLines, streamLines;
            const QList<QStringList> whole =
                records(QString::fromUtf8(bytes), &wholeError, &wholeLines);
            QCOMPARE(streamed(bytes, &streamError, &streamLines), whole);
            QCOMPARE(streamLines, wholeLines);
            QCOMPARE(streamError, wholeError);
        }
    }

    void numberTextIsTheProgramsNumberText()
    {
        // The bulk paths write stored real numbers without Qt's number formatting; the
        // text must be the same as QString::number's shortest form, or an export would
        // differ from what the program shows.
        QList<double> values = {0,
                                -0.0,
                                1,
                                10,
                                1e4,
                                1e5,
                                1e-3,
                                1e-4,
                                0.1 + 0.2,
                                57.123456,
                                -170.5,
                                1234567,
                                1e15,
                                1e16,
                                1e21,
                                5e-324,
                                1.7976931348623157e308,
                                qQNaN(),
                                qInf(),
                                -qInf(),
                                12345678901234567890.0};
        // A fixed seed, so every run checks the same values.
        QRandomGenerator random(7);
        for (int i = 0; i < 20000; ++i) {
            // Each round adds a value in [-180, 180), a mantissa in [-1, 1) scaled by 2 to a power
            // from -200 to 199, and an integer below 10^8 times a power of ten from -12 to 11:
            // 60000 values over 20000 rounds.
            values << random.bounded(360.0) - 180.0
                   << std::ldexp(random.bounded(2.0) - 1.0, random.bounded(-200, 200))
                   << double(random.bounded(100000000)) * std::pow(10.0, random.bounded(-12, 12));
        }
        for (const double value : values) {
            // Compared as text, so NaN, the infinities and -0.0 must print the same way too.
            QCOMPARE(QString::fromLatin1(NumberText::shortest(value)),
                     QString::number(value, 'g', QLocale::FloatingPointShortest));
        }
    }

    void writtenFieldsReadBack()
    {
        const QVariantList values = {"plain",      "  blanks  ", "comma, inside", "quote \" inside",
                                     "two\nlines", QVariant(),   "null",          "x"};
        const QString text = CsvFormat::line(values);
        const QList<QStringList> read = records(text);
        QCOMPARE(read.size(), 1);
        // Unquoted blanks are trimmed, and null (the word or a missing value) reads as null.
        QCOMPARE(read.first(), QStringList({"plain", "blanks", "comma, inside", "quote \" inside",
                                            "two\nlines", "null", "null", "x"}));
    }
};

QTEST_GUILESS_MAIN(TestCsvFormat)
#include "tst_CsvFormat.moc"
