/*
 * Loads species names from the configuration folder's file and falls back to the built-in sample
 * list when that yields no names. Keys are trimmed and upper-cased, which matches how the lookups
 * upper-case codes.
 */
#include "SpeciesNames.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which fromJson turns into no names.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SpeciesNames SpeciesNames::ofFolder(const QString& configurationFolder)
{
    SpeciesNames names = fromJson(contentOf(QDir(configurationFolder).filePath(fileName())));
    if (names.isEmpty()) {
        names = fromJson(contentOf(QStringLiteral(":/sample-config/") + fileName()));
    }
    return names;
}

SpeciesNames SpeciesNames::fromJson(const QByteArray& json)
{
    SpeciesNames names;
    // Text that is not a JSON object gives an empty object and so no names.
    const QJsonObject list = QJsonDocument::fromJson(json).object();
    for (auto entry = list.begin(); entry != list.end(); ++entry) {
        const QJsonObject species = entry.value().toObject();
        names.m_names.insert(entry.key().trimmed().toUpper(),
                             {species.value(QStringLiteral("common")).toString(),
                              species.value(QStringLiteral("scientific")).toString()});
    }
    return names;
}
