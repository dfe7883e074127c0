#include "TileFolderWriter.h"

#include <QFileInfo>
#include <QSaveFile>

TileFolderWriter::TileFolderWriter(const QString& folder) : m_folder(folder)
{
    m_usable = !folder.isEmpty() && QDir().mkpath(folder);
}

QString TileFolderWriter::unusableReason() const
{
    return QStringLiteral("the folder %1 cannot be created").arg(m_folder.path());
}

bool TileFolderWriter::contains(const QString& fileName) const
{
    return QFileInfo::exists(m_folder.filePath(fileName));
}

bool TileFolderWriter::write(const QString& fileName, const QByteArray& body, QString* error) const
{
    if (!m_usable) {
        *error = unusableReason();
        return false;
    }
    QSaveFile file(m_folder.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("it cannot be written: %1").arg(file.errorString());
        return false;
    }
    file.write(body);
    if (!file.commit()) {
        *error = QStringLiteral("it cannot be written: %1").arg(file.errorString());
        return false;
    }
    return true;
}
