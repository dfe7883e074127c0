#pragma once

#include <QHash>
#include <QString>

// The common and scientific names of the species codes, from "speciesNames.json" in the
// configuration folder ({"NOFU": {"common": ..., "scientific": ...}, ...}); the list of
// the sample configuration when the folder holds none or it cannot be read.
class SpeciesNames
{
public:
    struct Names
    {
        QString common;
        QString scientific;
    };

    static QString fileName() { return QStringLiteral("speciesNames.json"); }
    static SpeciesNames ofFolder(const QString& configurationFolder);
    // The names of a JSON text; none for a text that is not such an object.
    static SpeciesNames fromJson(const QByteArray& json);

    // Empty names for a code the list does not hold.
    Names of(const QString& code) const { return m_names.value(code.toUpper()); }
    bool holds(const QString& code) const { return m_names.contains(code.toUpper()); }
    bool isEmpty() const { return m_names.isEmpty(); }

private:
    QHash<QString, Names> m_names;
};
