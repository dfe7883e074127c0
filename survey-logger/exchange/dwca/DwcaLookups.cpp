#include "DwcaLookups.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QHash<QString, QString> mapOf(const QJsonValue& value)
{
    QHash<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        map.insert(it.key(), it.value().isDouble() ? QString::number(it.value().toDouble())
                                                   : it.value().toString());
    }
    return map;
}

QSet<QString> setOf(const QJsonValue& value)
{
    QSet<QString> set;
    for (const QJsonValue item : value.toArray()) {
        set.insert(item.toString());
    }
    return set;
}

} // namespace

DwcaLookups::DwcaLookups()
{
    Q_INIT_RESOURCE(pelagrin_esas_lookups);
    Q_INIT_RESOURCE(pelagrin_dwca_lookups);
    QString ignored;
    overlay(resource(QStringLiteral(":/esas/lookups.json")), &ignored);
    m_species =
        mapOf(QJsonDocument::fromJson(resource(QStringLiteral(":/esas/species.json"))).object());
    const QJsonObject taxa =
        QJsonDocument::fromJson(resource(QStringLiteral(":/dwca/taxa.json"))).object();
    for (auto it = taxa.begin(); it != taxa.end(); ++it) {
        const QJsonArray nameAndId = it.value().toArray();
        const Taxon taxon{nameAndId.at(0).toString(), nameAndId.at(1).toInteger()};
        m_taxaByEsas.insert(it.key(), taxon);
        m_namesByAphia.insert(taxon.aphiaId, taxon.scientificName);
    }
}

bool DwcaLookups::overlay(const QByteArray& json, QString* error)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        *error = QStringLiteral("the ESAS lookups file is not a JSON object");
        return false;
    }
    const QJsonObject o = document.object();
    if (o.contains("species")) {
        m_species = mapOf(o.value("species"));
    }
    if (o.contains("bins")) {
        m_bins = mapOf(o.value("bins"));
    }
    if (o.contains("binsInsideStrip")) {
        m_insideStrip = setOf(o.value("binsInsideStrip"));
    }
    if (o.contains("flying")) {
        m_flying = setOf(o.value("flying"));
    }
    if (o.contains("distanceBins")) {
        m_distanceBins = o.value("distanceBins").toString();
    }
    return true;
}

bool DwcaLookups::overlayFolder(const QString& configurationFolder, QString* error)
{
    QFile own(QDir(configurationFolder).filePath(QStringLiteral("esasLookups.json")));
    if (!own.open(QIODevice::ReadOnly)) {
        return true; // none: the built-in lookups serve
    }
    if (!overlay(own.readAll(), error)) {
        *error = own.fileName() + QStringLiteral(": ") + *error;
        return false;
    }
    return true;
}

std::optional<DwcaLookups::Taxon> DwcaLookups::taxonOf(const QString& code) const
{
    const QString esas = m_species.value(code.toUpper());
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
    return flying(behaviour) ? QStringLiteral("F") : m_bins.value(bin);
}
