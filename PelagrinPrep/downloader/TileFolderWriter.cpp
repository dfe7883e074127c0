/*
 * Stores each tile as a single file, named by TileDownloadPlan, in one folder that is created at
 * construction. A folder that cannot be created makes the writer unusable, and each write then
 * reports a loss with that reason instead of touching the disk.
 */
#include "TileFolderWriter.h"

#include "TileDownloadPlan.h"

#include <QFileInfo>
#include <QSaveFile>

TileFolderWriter::TileFolderWriter(const QString& folder) : m_folder(folder)
{
    // An empty folder name counts as unusable rather than meaning the current directory.
    m_usable = !folder.isEmpty() && QDir().mkpath(folder);
}

QString TileFolderWriter::unusableReason() const
{
    return QStringLiteral("the folder %1 cannot be created").arg(m_folder.path());
}

QString TileFolderWriter::nameOf(int zoom, int column, int row) const
{
    return TileDownloadPlan::fileName(zoom, column, row);
}

bool TileFolderWriter::contains(int zoom, int column, int row) const
{
    // Only presence is checked, so any file of that name counts, whatever its size or content.
    return QFileInfo::exists(m_folder.filePath(nameOf(zoom, column, row)));
}

TileTarget::Loss TileFolderWriter::write(int zoom, int column, int row, const QByteArray& body)
{
    const QString name = nameOf(zoom, column, row);
    if (!m_usable) {
        return {{name}, unusableReason()};
    }
    QSaveFile file(m_folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return {{name}, QStringLiteral("it cannot be written: %1").arg(file.errorString())};
    }
    // A short write is caught by commit, which then fails and discards the temporary file.
    file.write(body);
    if (!file.commit()) {
        return {{name}, QStringLiteral("it cannot be written: %1").arg(file.errorString())};
    }
    return {};
}
