#pragma once

#include "exchange/effort/EsasLookups.h"

#include <optional>
#include <QHash>
#include <QSet>
#include <QString>

// How Pelagrin's values become the archive's: the species code to its WoRMS taxon, the
// distance bin to its ICES observation distance and whether it lies in the strip, and the
// behaviours that mean flying. Species and bins are the ESAS export's own lookups (built
// in, with the members a configuration folder's esasLookups.json gives), so the archive
// and the ESAS file name the same taxa and bands; a species's ESAS code (or its
// "ERID:<AphiaID>") leads to its WoRMS name through the ESAS species list.
class DwcaLookups
{
public:
    struct Taxon
    {
        QString scientificName;
        qint64 aphiaId = 0;
    };

    DwcaLookups(); // the built-in lookups
    // The built-in lookups with the folder's esasLookups.json over them, when there is one;
    // false, with a reason, when that file is no lookups file.
    bool overlayFolder(const QString& configurationFolder, QString* error);
    // The members a lookups JSON object gives replace the built-in ones.
    bool overlay(const QByteArray& json, QString* error);

    // The taxon of a species code (any case); none when it has no scientific name.
    std::optional<Taxon> taxonOf(const QString& code) const;
    // The ICES observation distance letter of a bin ("A"-"E"), "F" when flying.
    QString distanceOf(const QString& bin, const QString& behaviour) const;
    bool insideStrip(const QString& bin) const { return m_esas.binsInsideStrip.contains(bin); }
    bool flying(const QString& behaviour) const { return m_esas.flying.contains(behaviour); }
    // The band edges in metres, "0|50|100|200|300".
    QString distanceBins() const { return m_esas.distanceBins; }

private:
    EsasLookups m_esas;                    // species and bins as the ESAS export maps them
    QHash<QString, Taxon> m_taxaByEsas;    // ESAS code -> taxon
    QHash<qint64, QString> m_namesByAphia; // AphiaID -> name
};
