#pragma once

#include "entry/HotkeyEngine.h"
#include "entry/ObservationForm.h"
#include "entry/ObservationLifecycle.h"
#include "entry/ObservationModel.h"
#include "entry/SpeciesValidator.h"
#include "entry/SurveyForm.h"
#include "EntryFixture.h"
#include "position/LocationHandler.h"
#include "position/PositionHub.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

// The entry side of the logger without a window: configuration, forms, hotkey
// engine and observation life cycle over a temporary database, with a clock that
// the test sets.
struct EngineFixture : EntryFixture
{
    explicit EngineFixture(const QByteArray& hotkeys = QByteArray());

    // Presses the keys one after another, as their shortcuts would.
    void press(const QStringList& keys);
    // The stored rows of a type, oldest first, every column by name.
    QList<QVariantMap> rows(const QString& type = QStringLiteral("USER"));
    // Where the position hub of the next fixture starts, with a fresh fix.
    static void startAt(double latitude, double longitude);
    // The position hub of the next fixture starts without any fix.
    static void startWithoutFix();
    // Puts this fixture's position hub at a position with a fresh fix.
    void moveTo(double latitude, double longitude);

    QDateTime now;
    PositionHub position{*LocationHandler::instance()};
    ObservationForm userFields{false, session};
    SurveyForm surveyFields{false, session};
    ObservationForm editUserFields{true, session};
    ObservationForm batchUserFields{true, session};
    SpeciesValidator validator{configuration,  session,         userFields,
                               editUserFields, batchUserFields, log};
    ObservationModel observations;
    ObservationLifecycle lifecycle{
        ObservationLifecycle::Parts{settings, session, userFields, surveyFields, configuration,
                                    validator, database, observations, position, log}};
    HotkeyEngine engine{HotkeyEngine::Parts{configuration, session, userFields, surveyFields,
                                            validator, lifecycle, log}};
};
