/*
 * Reads and writes publication text under a "publication/" key prefix, in one QSettings store that
 * the object owns.
 */
#include "PublicationSettings.h"

namespace {

QString keyOf(const QString& name)
{
    return QStringLiteral("publication/") + name;
}

} // namespace

PublicationSettings::PublicationSettings(QObject* parent) : QObject(parent), m_store(new QSettings)
{
}

PublicationSettings::PublicationSettings(const QString& iniFilePath, QObject* parent)
    : QObject(parent), m_store(new QSettings(iniFilePath, QSettings::IniFormat))
{
}

QString PublicationSettings::license() const
{
    const QString chosen = value(QStringLiteral("license"));
    // An empty stored value, including one set on purpose, falls back to the default.
    return chosen.isEmpty() ? QStringLiteral("CC-BY-4.0") : chosen;
}

QString PublicationSettings::value(const QString& key) const
{
    return m_store->value(keyOf(key)).toString();
}

void PublicationSettings::assign(const QString& key, const QString& value)
{
    // An unchanged value writes nothing and emits nothing; a change is synced to disk before
    // changed() fires.
    if (m_store->value(keyOf(key)).toString() == value) {
        return;
    }
    m_store->setValue(keyOf(key), value);
    m_store->sync();
    emit changed();
}
