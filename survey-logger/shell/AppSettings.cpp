/*
 * Keeps the record number in a QSettings store, either the default one or a given ini file, synced
 * to disk after each change.
 */
#include "AppSettings.h"

AppSettings::AppSettings(QObject* parent) : QObject(parent), m_store(new QSettings) {}

AppSettings::AppSettings(const QString& iniFilePath, QObject* parent)
    : QObject(parent), m_store(new QSettings(iniFilePath, QSettings::IniFormat))
{
}

int AppSettings::record() const
{
    return m_store->value(QStringLiteral("record"), 0).toInt();
}

void AppSettings::setRecord(int record)
{
    // The contains check lets a first write of 0 still store the key, since record() also reads 0
    // when it is absent.
    if (m_store->contains(QStringLiteral("record")) && this->record() == record) {
        return;
    }
    m_store->setValue(QStringLiteral("record"), record);
    m_store->sync();
    emit recordChanged();
}
