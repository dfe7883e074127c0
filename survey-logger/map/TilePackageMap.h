#pragma once

#include <QObject>

// Draws the moving map over a tile package for the tile-package view.
// Registered for the views now; its behaviour is added with the subsystem it serves.
class TilePackageMap : public QObject
{
    Q_OBJECT

public:
    explicit TilePackageMap(QObject* parent = nullptr);
};
