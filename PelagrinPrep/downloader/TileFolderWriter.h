#pragma once

#include "TileTarget.h"

#include <QByteArray>
#include <QDir>
#include <QString>

// The tile-cache folder being filled: which tiles it holds, and a tile written whole or
// not at all (into a temporary file of the folder, renamed into place once complete).
class TileFolderWriter : public TileTarget
{
public:
    explicit TileFolderWriter(const QString& folder);

    QString path() const override { return m_folder.path(); }
    bool isUsable() const override { return m_usable; }
    QString unusableReason() const override;
    QString nameOf(int zoom, int column, int row) const override;
    bool contains(int zoom, int column, int row) const override;
    Loss write(int zoom, int column, int row, const QByteArray& body) override;
    Loss finish() override { return {}; }

private:
    QDir m_folder;
    bool m_usable = false;
};
