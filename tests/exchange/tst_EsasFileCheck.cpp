#include "exchange/esas/EsasFileCheck.h"

#include <QFile>
#include <QtTest>

namespace {

// The example of the published format description, taken from its page.
QByteArray formatExample()
{
    // An unreadable page yields an empty array, which fails the startsWith check in the first test
    // instead of being parsed.
    QFile page(PELAGRIN_SOURCE_DIR "/tests/data/esas/format.md");
    if (!page.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = page.readAll();
    // The example is the text after the first fence line and before the next fence; the four
    // skipped bytes are the fence and its newline.
    const qsizetype start = text.indexOf("```\n") + 4;
    return text.mid(start, text.indexOf("```", start) - start);
}

QStringList texts(const QList<EsasFileCheck::Problem>& problems)
{
    QStringList lines;
    for (const EsasFileCheck::Problem& problem : problems) {
        // Each problem becomes "line: text", such as "6: Count ...", the form every expected
        // string in these tests uses.
        lines << QStringLiteral("%1: %2").arg(problem.line).arg(problem.text);
    }
    return lines;
}

} // namespace

// ESAS files checked against the published schemas: the format's own example passes;
// each kind of fault is found on its line.
class TestEsasFileCheck : public QObject
{
    Q_OBJECT

private slots:
    void theFormatsExamplePasses()
    {
        const QByteArray example = formatExample();
        // Confirms the extraction worked, so a failure below points at the checker rather than at
        // the wrong text being read.
        QVERIFY(example.startsWith("FI\t202\tBE"));
        const EsasFileCheck check;
        // An empty schemaError means the schemas loaded; otherwise the message is printed with the
        // failure.
        QVERIFY2(check.schemaError().isEmpty(), qPrintable(check.schemaError()));
        QCOMPARE(texts(check.check(example)), QStringList());
    }

    void eachFaultIsFound_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("problem");
        // Replacements in the example (lines: 1 FI, 2 EC, 3 ES, 4-5 EP, 6-22 EO).
        QTest::newRow("wrong type") << QByteArray("1100031820\t\tFALSE\tESAS\t5920\t  1")
                                    << QByteArray("1100031820\t\tFALSE\tESAS\t5920\tmany")
                                    << "6: Count \"many\": not a valid integer";
        QTest::newRow("unknown code") << QByteArray("1100031826\t\tFALSE\tESAS\t6340")
                                      << QByteArray("1100031826\t\tFALSE\tESAS\t6341")
                                      << "12: SpeciesCode \"6341\": not one of its codes";
        QTest::newRow("boolean") << QByteArray("1100031832\t\tTRUE")
                                 << QByteArray("1100031832\t\tyes")
                                 << "18: Transect \"yes\": not a valid boolean";
        QTest::newRow("missing required field")
            << QByteArray("EP\t110000153\t110004708\t07:05:00")
            << QByteArray("EP\t110000153\t110004708\t") << "4: Time is required";
        QTest::newRow("pattern") << QByteArray("1100031820\t\tFALSE\tESAS\t5920\t  1\tF")
                                 << QByteArray("1100031820\t\tFALSE\tESAS\t5920\t  1\tZ")
                                 << "6: ObservationDistance \"Z\": does not match";
        QTest::newRow("range") << QByteArray("07:05:00\t51.1367") << QByteArray("07:05:00\t91.1367")
                               << "4: Latitude \"91.1367\": out of range";
        QTest::newRow("duplicate id") << QByteArray("1100031821") << QByteArray("1100031820")
                                      << "7: ObservationID \"1100031820\" already used on line 6";
        QTest::newRow("dangling reference")
            << QByteArray("EO\t110004709\t1100031836") << QByteArray("EO\t110004799\t1100031836")
            << "22: PositionID \"110004799\" names no EP record of the file";
        QTest::newRow("unknown record type")
            << QByteArray("EC\t110000153") << QByteArray("EX\t110000153")
            << "2: unknown record type \"EX\"";
        QTest::newRow("a second FI record")
            << QByteArray("EC\t110000153") << QByteArray("FI\t202\tBE\nEC\t110000153")
            << "2: a second FI record: a file has one";
    }

    void eachFaultIsFound()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, problem);
        QByteArray file = formatExample();
        // The fragment must be present so that the replacement really introduces the fault.
        QVERIFY(file.contains(from));
        // Only the first occurrence is replaced, so the fault lands on the one line that the
        // expected text names.
        file.replace(file.indexOf(from), from.size(), to);
        const QStringList found = texts(EsasFileCheck().check(file));
        // Other problems may be reported as well; one must start with the expected text, which
        // lets the checker add detail after it. On failure all found problems are printed.
        QVERIFY2(std::any_of(found.begin(), found.end(),
                             [&](const QString& text) { return text.startsWith(problem); }),
                 qPrintable(found.join("\n")));
    }

    void notTextOrNoFileRecord()
    {
        // With .last(), other problems may come first, as long as the final one is the file-wide
        // missing FI record.
        QCOMPARE(texts(EsasFileCheck().check("EC\t1\tPublic\n")).last(),
                 QString("0: no FI record"));
        // Bytes that are not UTF-8 must give exactly this one problem, with nothing reported about
        // the records.
        QCOMPARE(texts(EsasFileCheck().check("FI\t202\t\xff\xfe\n")),
                 QStringList({"0: the file is not UTF-8 text"}));
    }
};

QTEST_GUILESS_MAIN(TestEsasFileCheck)
#include "tst_EsasFileCheck.moc"
