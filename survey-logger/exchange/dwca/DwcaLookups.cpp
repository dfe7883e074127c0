/*
 * Maps Pelagrin species codes to WoRMS taxa and distance bins to ICES letters. The constructor
 * loads the built-in taxa from a compiled-in JSON resource into two indexes, one by ESAS code and
 * one by AphiaID. overlay and overlayFolder change only the ESAS lookups, so a remapped species
 * still resolves through the built-in taxa. taxonOf runs from the code to its ESAS species entry,
 * then to a taxon.
 */
#include "DwcaLookups.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Reads a Qt resource whole. A file that cannot be opened gives an empty array, which parses to an
// empty object and so leaves no taxa.
QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

DwcaLookups::DwcaLookups()
{
    Q_INIT_RESOURCE(pelagrin_dwca_lookups);
    const QJsonObject taxa =
        QJsonDocument::fromJson(resource(QStringLiteral(":/dwca/taxa.json"))).object();
    for (auto it = taxa.begin(); it != taxa.end(); ++it) {
        const QJsonArray nameAndId = it.value().toArray();
        // Each entry is [name, AphiaID]; a shorter array gives an empty name or 0. A repeated
        // AphiaID keeps the last name read.
        const Taxon taxon{nameAndId.at(0).toString(), nameAndId.at(1).toInteger()};
        m_taxaByEsas.insert(it.key(), taxon);
        m_namesByAphia.insert(taxon.aphiaId, taxon.scientificName);
    }
}

bool DwcaLookups::overlay(const QByteArray& json, QString* error)
{
    return m_esas.overlay(json, error);
}

bool DwcaLookups::overlayFolder(const QString& configurationFolder, QString* error)
{
    return m_esas.overlayFolder(configurationFolder, error);
}

std::optional<DwcaLookups::Taxon> DwcaLookups::taxonOf(const QString& code) const
{
    const QString esas = m_esas.species.value(code.toUpper());
    // An entry of the form ERID:<AphiaID> bypasses the ESAS code: mid(5) drops the prefix, so
    // ERID:137 gives 137. It counts only when that AphiaID has a built-in name.
    if (esas.startsWith(QLatin1String("ERID:"))) {
        bool ok = false;
        const qint64 aphia = esas.mid(5).toLongLong(&ok);
        const QString name = m_namesByAphia.value(aphia);
        return ok && !name.isEmpty() ? std::optional<Taxon>(Taxon{name, aphia}) : std::nullopt;
    }
    const auto found = m_taxaByEsas.constFind(esas);
    return esas.isEmpty() || found == m_taxaByEsas.constEnd() ? std::nullopt
                                                              : std::optional<Taxon>(*found);
}

QString DwcaLookups::distanceOf(const QString& bin, const QString& behaviour) const
{
    // A flying behaviour wins over any bin; a bin the lookups lack gives an empty string.
    return flying(behaviour) ? QStringLiteral("F") : m_esas.bins.value(bin);
}
