/*
 * Drives the species validator against three observation forms and a session, with a code map and
 * a validation list written by the fixture before the configuration loads them. Each test sets a
 * species on a form, calls a validate entry point and reads back the form's text and colour, the
 * session's mapping flag and the INFO and error lines the log guard caught. The cases cover
 * abbreviation expansion, listed and unlisted four-letter codes, wrong lengths, the split in edit
 * mode between the main form and the two edit forms, and lists that are lower case or not a JSON
 * array.
 */
#include "entry/ObservationForm.h"
#include "entry/SpeciesValidator.h"
#include "EntryFixture.h"

#include <QtTest>

struct ValidationFixture : EntryFixture
{
    ObservationForm main{false, session};
    ObservationForm single{true, session};
    ObservationForm batch{true, session};
    // Members are built in declaration order, and the validator takes the three forms by
    // reference, so they are declared before it.
    SpeciesValidator validator{configuration, session, main, single, batch, log};

    explicit ValidationFixture(const QByteArray& list = R"(["NOFU", "BLKI", "TBMU"])")
    {
        // NF expands to a listed code; XX expands to XXXX, which the default list lacks. Both
        // files must be written before loadSpeciesFiles reads them.
        write("speciesCodeMap", R"({"NF": "NOFU", "XX": "XXXX"})");
        write("speciesValidationList", list);
        configuration.loadSpeciesFiles();
    }
};

class TestSpeciesValidator : public QObject
{
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<bool>("mapped");
        QTest::addColumn<QStringList>("info");

        // Columns: the text typed, the text the form shows after one check, its colour, whether
        // the session's mapping flag was set, and the INFO lines logged. Only the expanded
        // abbreviation sets the flag, only an unlisted four-letter code logs a line, and any
        // length other than four turns pink.
        QTest::newRow("abbreviation expands") << "NF"
                                              << "NOFU"
                                              << "lightgreen" << true << QStringList{};
        QTest::newRow("unknown abbreviation") << "QQ"
                                              << "QQ"
                                              << "orangered" << false << QStringList{};
        QTest::newRow("listed code") << "BLKI"
                                     << "BLKI"
                                     << "lightgreen" << false << QStringList{};
        QTest::newRow("unlisted code")
            << "ABCD"
            << "ABCD"
            << "orangered" << false << QStringList{"ABCD not in species validation list!"};
        QTest::newRow("three letters") << "NOF"
                                       << "NOF"
                                       << "pink" << false << QStringList{};
        QTest::newRow("five letters") << "NOFUX"
                                      << "NOFUX"
                                      << "pink" << false << QStringList{};
        QTest::newRow("empty") << ""
                               << ""
                               << "pink" << false << QStringList{};
    }

    void colours()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, colour);
        QFETCH(bool, mapped);
        QFETCH(QStringList, info);

        ValidationFixture f;
        f.main.setSpecies(typed);
        f.validator.validateSpeciesCode();
        QCOMPARE(f.main.species(), shown);
        QCOMPARE(f.main.speciesColor(), colour);
        QCOMPARE(f.session.mappingTriggered(), mapped);
        QCOMPARE(f.guard.messages("INFO"), info);
        QVERIFY2(f.guard.clean(), f.guard.report());
    }

    void expansionNotInTheListTurnsRedAtTheNextCheck()
    {
        ValidationFixture f;
        f.main.setSpecies("XX");
        // The first check only expands XX and colours it green; the field now holds XXXX, so the
        // next check finds it unlisted and turns it orangered.
        f.validator.validateSpeciesCode();
        QCOMPARE(f.main.speciesColor(), QString("lightgreen"));
        f.validator.validateSpeciesCode();
        QCOMPARE(f.main.speciesColor(), QString("orangered"));
    }

    void editModeChecksBothEditFormsOnly()
    {
        ValidationFixture f;
        f.main.setSpecies("QQQQ");
        f.main.setSpeciesColor("pink");
        f.session.setMappingTriggered(true);
        f.single.setSpecies("NF");
        f.batch.setSpecies("BLKI");
        // With editing on, the plain check covers the single and batch edit forms: the main form
        // keeps its pink and the mapping flag stays as it was set.
        f.session.setEditing(true);
        f.validator.validateSpeciesCode();
        QCOMPARE(f.single.species(), QString("NOFU"));
        QCOMPARE(f.single.speciesColor(), QString("lightgreen"));
        QCOMPARE(f.batch.speciesColor(), QString("lightgreen"));
        QCOMPARE(f.main.speciesColor(), QString("pink"));
        QVERIFY(f.session.mappingTriggered());

        // A field whose own editing finished uses its own form's mode.
        f.validator.validateSpeciesCodeFor(false);
        QCOMPARE(f.main.speciesColor(), QString("orangered"));
    }

    void lowerCaseListAcceptsNothing()
    {
        // Neither code matches the list's lower-case entry.
        ValidationFixture f(R"(["nofu"])");
        QVERIFY(!f.validator.isValidSpeciesCode("NOFU"));
        QVERIFY(!f.validator.isValidSpeciesCode("NOF"));
    }

    void listThatIsNotAListCannotBeSearched()
    {
        // An object where an array is expected: the check logs an error and leaves the colour as
        // it was, while isValidSpeciesCode logs its own error and answers true, so even ABCD
        // passes.
        ValidationFixture f(R"({"NOFU": true})");
        f.main.setSpecies("NOFU");
        f.main.setSpeciesColor("pink");
        f.guard.expectError("error in validateSpeciesCode (editing): ");
        f.validator.validateSpeciesCode();
        QCOMPARE(f.main.speciesColor(), QString("pink"));
        f.guard.expectError("error in isValidSpeciesCode: ");
        QVERIFY(f.validator.isValidSpeciesCode("ABCD"));
        QVERIFY2(f.guard.clean(), f.guard.report());
    }
};

QTEST_GUILESS_MAIN(TestSpeciesValidator)
#include "tst_SpeciesValidator.moc"
