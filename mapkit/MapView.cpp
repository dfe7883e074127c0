#include "MapView.h"

MapView::MapView(QQuickItem* parent) : QQuickItem(parent) {}
