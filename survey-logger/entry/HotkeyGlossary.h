#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class HotkeyTable;

// What the hotkeys do, in the observers' words: one line per hotkey for the help
// ("Ctrl+I: toggle inshore/offshore"), and which optional form field each action
// fills, so that a hotkey filling a hidden field can be pointed out.
class HotkeyGlossary
{
public:
    // The help lines of the table: first one line each for the letter and the digit
    // typing keys, then one line per other hotkey in file order.
    static QStringList lines(const HotkeyTable& table);
    // The words for one action string ("species: NOFU" becomes "species NOFU").
    static QString describe(const QString& action);
    // The optional-fields key of the field the action fills; empty when it fills none
    // or fills a field that is always shown.
    static QString filledField(const QString& action);
    // "Ctrl+P fills obs_side_ps" for each hotkey that fills a field the optional-field
    // flags hide (a missing flag hides), "Ctrl+D goes to distance" for each that moves the
    // focus into one, in file order.
    static QStringList hotkeysFillingHiddenFields(const HotkeyTable& table,
                                                  const QVariantMap& optionalFields);
};
