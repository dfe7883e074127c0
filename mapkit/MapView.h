#pragma once

#include <QQuickItem>
#include <QtQml/qqml.h>

// The map view item that the tile-package view declares. For now an empty item
// of the right type, so that views declaring it can be built.
class MapView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MapView(QQuickItem* parent = nullptr);
};
