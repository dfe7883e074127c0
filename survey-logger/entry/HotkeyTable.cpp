/*
 * Loads the hotkey JSON into an ordered list of entries, one per key name, and answers look-ups on
 * it. parse takes the member order from JsonMemberOrder because a parsed QJsonObject sorts its
 * keys, then reads each value from the parsed object. Every other method walks m_entries in that
 * file order. keyFor and shiftedLetterKeys together let a shifted letter reach its plain letter
 * key, and tooltips groups the action strings into help texts by the word before the first colon.
 */
#include "HotkeyTable.h"

#include "JsonMemberOrder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool HotkeyTable::parse(const QString& jsonText, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &parseError);
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject object = document.object();
    QList<Entry> entries;
    QStringList seen;
    for (const QString& key : JsonMemberOrder::topLevelNames(jsonText)) {
        // A name written twice in the file gives one entry, at the position where it first
        // appears.
        if (seen.contains(key)) {
            continue;
        }
        seen << key;
        const QJsonValue value = object.value(key);
        // isArray records whether the file gave an array, even a one-element one. A scalar becomes
        // a single action, so a number 5 becomes the action "5".
        Entry entry{key, {}, value.isArray()};
        if (value.isArray()) {
            for (const QJsonValue& action : value.toArray()) {
                entry.actions << action.toVariant().toString();
            }
        } else {
            entry.actions << value.toVariant().toString();
        }
        entries << entry;
    }
    m_entries = entries;
    return true;
}

QStringList HotkeyTable::keys() const
{
    QStringList names;
    for (const Entry& entry : m_entries) {
        names << entry.key;
    }
    return names;
}

QStringList HotkeyTable::actionsFor(const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            return entry.actions;
        }
    }
    return {};
}

namespace {

const QString shiftPrefix = QStringLiteral("Shift+");

bool isOneLetter(const QString& key)
{
    return key.size() == 1 && key.at(0).isLetter();
}

} // namespace

QStringList HotkeyTable::shiftedLetterKeys() const
{
    QStringList shifted;
    const QStringList named = keys();
    for (const QString& key : named) {
        const QString withShift = shiftPrefix + key.toUpper();
        // For keys "a", "A" and "b" with no shifted keys named, the result is "Shift+A",
        // "Shift+B". The last check drops the repeat, and the middle one skips a letter whose
        // shifted form the table names in any case, such as "shift+b".
        if (isOneLetter(key) && !named.contains(withShift, Qt::CaseInsensitive) &&
            !shifted.contains(withShift)) {
            shifted << withShift;
        }
    }
    return shifted;
}

QString HotkeyTable::keyFor(const QString& pressed) const
{
    const QStringList named = keys();
    // A key the table names exactly, or any key without a Shift+ prefix, is returned untouched.
    // "Shift+N" with only "n" in the table gives "n", while "Shift+Ctrl+N" stays as pressed
    // because its remainder is not one letter.
    if (named.contains(pressed) || !pressed.startsWith(shiftPrefix, Qt::CaseInsensitive)) {
        return pressed;
    }
    const QString letter = pressed.mid(shiftPrefix.size());
    for (const QString& key : named) {
        if (isOneLetter(letter) && key.compare(letter, Qt::CaseInsensitive) == 0) {
            return key;
        }
    }
    return pressed;
}

QVariantMap HotkeyTable::tooltips() const
{
    QVariantMap result;
    for (const Entry& entry : m_entries) {
        const QString value = entry.actions.join(QLatin1Char(','));
        // An action "species: NOFU" on key Ctrl+N adds the line "Ctrl+N:NOFU" under "species";
        // several lines under one help key are joined by a comma and a line break.
        const QStringList pieces = value.split(QLatin1Char(':'));
        QString helpKey;
        QString text;
        if (pieces.size() >= 2) {
            helpKey = pieces.first().trimmed();
            text =
                pieces.size() == 2 ? pieces.at(1).trimmed() : pieces.mid(1).join(QLatin1Char(':'));
        } else if (!value.isEmpty()) {
            helpKey = QStringLiteral("help");
            text = value;
        } else {
            continue; // typing keys are not listed
        }
        const QString line = entry.key + QLatin1Char(':') + text;
        const QString previous = result.value(helpKey).toString();
        result.insert(helpKey,
                      previous.isEmpty() ? line : previous + QStringLiteral(", \n") + line);
    }
    return result;
}
