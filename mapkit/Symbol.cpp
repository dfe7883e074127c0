/*
 * Named constructors that each start from a default Symbol and set only the fields its kind uses;
 * withHalo copies a symbol and changes only its halo.
 */
#include "Symbol.h"

Symbol Symbol::marker(const QColor& color, double size)
{
    Symbol symbol;
    symbol.kind = Kind::Marker;
    symbol.color = color;
    symbol.size = size;
    return symbol;
}

Symbol Symbol::line(const QColor& color, double width)
{
    Symbol symbol;
    symbol.kind = Kind::Line;
    symbol.color = color;
    symbol.size = width;
    return symbol;
}

// A fill has no width, so size stays 0.
Symbol Symbol::fill(const QColor& color)
{
    Symbol symbol;
    symbol.kind = Kind::Fill;
    symbol.color = color;
    return symbol;
}

Symbol Symbol::label(const QString& text, const QColor& color, double size,
                     HorizontalAlignment horizontal, VerticalAlignment vertical,
                     const QPointF& offset)
{
    Symbol symbol;
    symbol.kind = Kind::Text;
    symbol.text = text;
    symbol.color = color;
    symbol.size = size;
    symbol.horizontalAlignment = horizontal;
    symbol.verticalAlignment = vertical;
    symbol.offset = offset;
    return symbol;
}

// The original is left unchanged, so one base symbol can give several haloed ones.
Symbol Symbol::withHalo(const QColor& color, double width) const
{
    Symbol symbol = *this;
    symbol.haloColor = color;
    symbol.haloWidth = width;
    return symbol;
}
