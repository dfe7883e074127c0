/*
 * Loads the ESAS lookup tables from the built-in Qt resources and lets a configuration folder's
 * JSON replace them member by member. The constructor overlays the built-in lookups file and then
 * sets species from a separate species resource, so that resource decides the built-in species map
 * whatever the lookups file holds. overlayFolder reads the folder's esasLookups.json through
 * overlay, where each member the JSON names is replaced whole, not merged, and each member it
 * leaves out keeps its value.
 */
#include "EsasLookups.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QHash<QString, QString> mapOf(const QJsonValue& value)
{
    QHash<QString, QString> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Numbers become text through QString::number, so a JSON 5 maps to "5"; other values that
        // are not strings become empty text.
        map.insert(it.key(), it.value().isDouble() ? QString::number(it.value().toDouble())
                                                   : it.value().toString());
    }
    return map;
}

QSet<QString> setOf(const QJsonValue& value)
{
    QSet<QString> set;
    for (const QJsonValue item : value.toArray()) {
        // Items that are not strings enter the set as one empty text.
        set.insert(item.toString());
    }
    return set;
}

QByteArray resource(const QString& path)
{
    QFile file(path);
    // A missing resource gives empty bytes, which overlay rejects and mapOf reads as an empty map.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

EsasLookups::EsasLookups()
{
    Q_INIT_RESOURCE(pelagrin_esas_lookups);
    QString ignored;
    overlay(resource(QStringLiteral(":/esas/lookups.json")), &ignored);
    species =
        mapOf(QJsonDocument::fromJson(resource(QStringLiteral(":/esas/species.json"))).object());
}

bool EsasLookups::overlay(const QByteArray& json, QString* error)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) {
        *error = QStringLiteral("the ESAS lookups file is not a JSON object");
        return false;
    }
    const QJsonObject o = document.object();
    const std::pair<const char*, QHash<QString, QString>*> maps[] = {{"species", &species},
                                                                     {"age", &age},
                                                                     {"sex", &sex},
                                                                     {"plumage", &plumage},
                                                                     {"behaviour", &behaviour},
                                                                     {"association", &association},
                                                                     {"bins", &bins}};
    for (const auto& [name, map] : maps) {
        if (o.contains(QLatin1String(name))) {
            *map = mapOf(o.value(QLatin1String(name)));
        }
    }
    if (o.contains("binsInsideStrip")) {
        binsInsideStrip = setOf(o.value("binsInsideStrip"));
    }
    if (o.contains("flying")) {
        flying = setOf(o.value("flying"));
    }
    if (o.contains("distanceBins")) {
        distanceBins = o.value("distanceBins").toString();
    }
    return true;
}

bool EsasLookups::overlayFolder(const QString& configurationFolder, QString* error)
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
