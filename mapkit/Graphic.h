#pragma once

#include "Geometry.h"
#include "Symbol.h"

#include <QVariantMap>

// One thing drawn on the map: where, how, and what it stands for.
struct Graphic
{
    Geometry geometry;
    Symbol symbol;
    QVariantMap attributes;
};
