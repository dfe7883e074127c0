/*
 * Checks the two entry forms on their own, built on a bare EntrySession or on an EntryFixture's
 * configuration. The constructor flag separates the main form (false) from an edit form (true),
 * and only the main form upper-cases observers. The observation form derives its flock id from its
 * date and time, or from the session's last flock. The last case connects keepSelections to
 * listsRebuilt the way the program does, then rebuilds the lists twice. Any selection still
 * offered survives, and one that is gone falls back to the list's first entry.
 */
#include "entry/ObservationForm.h"
#include "entry/SurveyForm.h"
#include "EntryFixture.h"

#include <QtTest>

class TestEntryForms : public QObject
{
    Q_OBJECT

private slots:
    void speciesIsUpperCase()
    {
        EntrySession session;
        ObservationForm form(false, session);
        // The input is lower case on purpose, so the upper-casing can be seen.
        form.setSpecies("nofu");
        QCOMPARE(form.species(), QString("NOFU"));
    }

    void observersAreUpperCasedOnTheMainFormOnly()
    {
        EntrySession session;
        SurveyForm main(false, session);
        SurveyForm edit(true, session);
        main.setPortObserver("kjk");
        edit.setPortObserver("kjk");
        main.setStarboardObserver("a,b"); // breaks the rule: kept as typed
        QCOMPARE(main.portObserver(), QString("KJK"));
        QCOMPARE(edit.portObserver(), QString("kjk"));
        QCOMPARE(main.starboardObserver(), QString("a,b"));
    }

    void flock()
    {
        EntrySession session;
        ObservationForm form(false, session);
        // Checked before the observation started: the start date and time follow.
        form.setFlockChecked(true);
        // With no date or time set yet, the id is just the separator, with both sides empty.
        QCOMPARE(form.flockId(), QString("_"));
        form.setDate("2024-05-01");
        form.setTime("08:30:12");
        // The id is date + "_" + time and follows later changes for as long as the box stays
        // checked.
        QCOMPARE(form.flockId(), QString("2024-05-01_08:30:12"));
        form.setFlockChecked(false);
        // Unchecking the box empties the id.
        QCOMPARE(form.flockId(), QString());

        // After a stored flock, the next observation joins it.
        session.setLastFlockId("2024-05-01_08:30:12");
        form.setTime("08:31:00");
        form.setFlockChecked(true);
        // Once the session holds a last flock id, checking the box takes that id and ignores the
        // form's own time, even after the time changes again.
        QCOMPARE(form.flockId(), QString("2024-05-01_08:30:12"));
        form.setTime("08:32:00");
        QCOMPARE(form.flockId(), QString("2024-05-01_08:30:12"));
    }

    void clearEmptiesTheObservation()
    {
        EntrySession session;
        ObservationForm form(false, session);
        form.setSpecies("NOFU");
        form.setCount("3");
        form.setComments("x");
        form.setFlockChecked(true);
        // The colour is set to something other than the value clear gives, so the reset can be
        // seen.
        form.setSpeciesColor("lightgreen");
        form.clear();
        QCOMPARE(form.species(), QString());
        QCOMPARE(form.count(), QString());
        QCOMPARE(form.comments(), QString());
        QCOMPARE(form.flockChecked(), false);
        QCOMPARE(form.flockId(), QString());
        // clear resets the colour to "pink" instead of emptying it.
        QCOMPARE(form.speciesColor(), QString("pink"));
    }

    // Rebuilding the lists (as accepting the settings does) keeps the survey
    // conditions that are still offered.
    void rebuiltListsKeepSelections()
    {
        EntryFixture f;
        f.writeSampleConfiguration();
        SurveyForm survey(false, f.session);
        ObservationForm observation(false, f.session);
        // Both forms must re-select after every rebuild. Without this connection, the second
        // populate would reset them.
        QObject::connect(&f.configuration, &EntryConfiguration::listsRebuilt, [&] {
            survey.keepSelections(f.configuration);
            observation.keepSelections(f.configuration);
        });
        f.configuration.populateUserDefinedModels();
        f.configuration.populateOtherModels();
        // The on/off-transect list has no empty first entry, so the first entry is OFF.
        QCOMPARE(survey.onOffTransect(), QString("OFF")); // first entry at the start
        QCOMPARE(survey.beaufort(), QString());

        survey.setOnOffTransect("ON");
        survey.setBeaufort("4");
        survey.setWeather("Fog");
        survey.setIceType("Brash");
        survey.setPortCondition("3");
        observation.setBin("2");
        observation.setAge("Adult");

        // The new lists drop "Brash" and keep "2", "Fog" and "Adult". The condition and Beaufort
        // lists are not read from this file.
        f.write("userLists", R"({"behavior": {"primary": [], "secondary": []}, "bin": ["1", "2"],
            "user_select_1": [], "user_select_2": [], "ice_type": ["Grease"], "weather": ["Fog", "Rain"],
            "sex": [], "age": ["Adult"], "plumage": []})");
        f.configuration.populateUserDefinedModels();
        f.configuration.populateOtherModels();

        QCOMPARE(survey.onOffTransect(), QString("ON"));
        QCOMPARE(survey.beaufort(), QString("4"));
        QCOMPARE(survey.weather(), QString("Fog"));
        QCOMPARE(survey.portCondition(), QString("3"));
        // "Brash" is no longer offered, so the field falls back to the first entry, which is the
        // empty one.
        QCOMPARE(survey.iceType(), QString()); // "Brash" is gone: the first entry
        QCOMPARE(observation.bin(), QString("2"));
        QCOMPARE(observation.age(), QString("Adult"));
    }
};

QTEST_GUILESS_MAIN(TestEntryForms)
#include "tst_EntryForms.moc"
