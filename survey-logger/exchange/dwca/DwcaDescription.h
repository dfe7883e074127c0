#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

// What the archive's eml.xml says of the data set: its title, abstract, contact, licence
// and citation. Kept in the settings between exports; a script gives them as a JSON
// object with these keys.
struct DwcaDescription
{
    QString title;
    QString abstract;
    QString contactName;
    QString contactEmail;
    QString license; // "CC0-1.0" or "CC-BY-4.0"
    QString citation;

    // What is missing or wrong, for a person ("the title is empty"); empty when complete.
    QString problem() const;

    // The licence's name and address, as eml.xml states them.
    QString licenseName() const;
    QString licenseUrl() const;

    // A description from a JSON object (keys title, abstract, contactName, contactEmail,
    // license, citation); none, with the reason, when it is no object or is incomplete.
    static std::optional<DwcaDescription> fromJson(const QByteArray& json, QString* error);
    QByteArray toJson() const;

    // The licences taken: "CC0-1.0" and "CC-BY-4.0" (also written "CC0" and "CC BY 4.0").
    static QString licenseOf(const QString& text);
};
