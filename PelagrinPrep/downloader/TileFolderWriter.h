#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

// The tile-cache folder being filled: which tiles it holds, and a tile written whole or
// not at all (into a temporary file of the folder, renamed into place once complete).
class TileFolderWriter
{
public:
    explicit TileFolderWriter(const QString& folder);

    QString folder() const { return m_folder.path(); }
    // Whether the folder exists (or could be made).
    bool isUsable() const { return m_usable; }
    QString unusableReason() const;
    bool contains(const QString& fileName) const;
    // False, with the reason, when the tile could not be written whole.
    bool write(const QString& fileName, const QByteArray& body, QString* error) const;

private:
    QDir m_folder;
    bool m_usable = false;
};
