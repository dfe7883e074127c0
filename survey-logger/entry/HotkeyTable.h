#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The hotkey file: for each key name, in file order, the actions one press carries
// out (one action string, or several in array order).
class HotkeyTable
{
public:
    struct Entry
    {
        QString key;
        QStringList actions;
        bool isArray = false;
    };

    // Parses the file's text; false (table unchanged) when it is not a JSON object.
    bool parse(const QString& jsonText, QString* error);

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry>& entries() const { return m_entries; }
    QStringList keys() const;
    // The actions of a key; empty when the key is not in the table.
    QStringList actionsFor(const QString& key) const;
    // Letter keys act alike with or without Shift (or Caps Lock): for each one-letter key,
    // "Shift+" and the letter, unless the table names that key itself.
    QStringList shiftedLetterKeys() const;
    // The key of the table a pressed key stands for: a shifted letter the table does not
    // name stands for its letter key; any other key for itself.
    QString keyFor(const QString& pressed) const;

    // Help texts describing the hotkeys, by help key: species hotkeys under
    // "species", behaviour hotkeys under "primaryBehavior" and "secondaryBehavior",
    // commands under "help", and so on.
    QVariantMap tooltips() const;

private:
    QList<Entry> m_entries;
};
