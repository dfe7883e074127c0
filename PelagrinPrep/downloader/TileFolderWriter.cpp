#include "TileFolderWriter.h"

#include <QFileInfo>
#include <QSaveFile>

TileFolderWriter::TileFolderWriter(const QString& folder) : m_folder(folder)
{
    m_usable = !folder.isEmpty() && QDir().mkpath(folder);
}

bool TileFolderWriter::contains(const QString& fileName) const
{
    return QFileInfo::exists(m_folder.filePath(fileName));
}

bool TileFolderWriter::write(const QString& fileName, const QByteArray& body) const
{
    if (!m_usable) {
        return false;
    }
    QSaveFile file(m_folder.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(body);
    return file.commit();
}
