#pragma once

#include <QQuickItem>

// The map view item that the tile-package view declares. For now an empty item
// of the right type, so that views declaring it can be built.
class MapView : public QQuickItem
{
    Q_OBJECT

public:
    explicit MapView(QQuickItem* parent = nullptr);
};
