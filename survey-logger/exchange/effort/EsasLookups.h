#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// How Pelagrin's values become ESAS codes: species (four-letter code to ESAS code, or
// "ERID:<AphiaID>" for a WoRMS id), age, sex, plumage, behaviour and association texts,
// and the distance bins (letter, inside the strip, the bin edges). Built-in defaults;
// a file in the configuration folder replaces the members it gives.
class EsasLookups
{
public:
    EsasLookups(); // the built-in defaults
    // The defaults with the members of the folder's esasLookups.json, when there is one;
    // false, with a reason, when that file is no lookups file.
    bool overlayFolder(const QString& configurationFolder, QString* error);

    // Replaces the members a JSON file gives; false, with a reason, when it is no object.
    bool overlay(const QByteArray& json, QString* error);

    QHash<QString, QString> species;
    QHash<QString, QString> age;
    QHash<QString, QString> sex;
    QHash<QString, QString> plumage;
    QHash<QString, QString> behaviour;
    QHash<QString, QString> association;
    QHash<QString, QString> bins;
    QSet<QString> binsInsideStrip;
    QString distanceBins;
    QSet<QString> flying;
};
