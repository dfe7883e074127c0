#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

// How a graphic is drawn: a simple marker (a filled circle of a size), a simple line
// (solid, of a width), a simple fill (no outline) or a text. Sizes and offsets are in
// device-independent pixels; a text's offset is x to the right and y upwards.
struct Symbol
{
    enum class Kind
    {
        Marker,
        Line,
        Fill,
        Text
    };
    enum class HorizontalAlignment
    {
        Left,
        Center,
        Right
    };
    enum class VerticalAlignment
    {
        Top,
        Center,
        Bottom
    };

    Kind kind = Kind::Marker;
    QColor color;
    double size = 0; // marker diameter, line width or text size
    QString text;
    QPointF offset;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Center;
    // A text's halo, drawn around each letter so that it reads on any map; none while
    // not valid.
    QColor haloColor;
    double haloWidth = 0;

    static Symbol marker(const QColor& color, double size);
    static Symbol line(const QColor& color, double width);
    static Symbol fill(const QColor& color);
    static Symbol label(const QString& text, const QColor& color, double size,
                        HorizontalAlignment horizontal, VerticalAlignment vertical,
                        const QPointF& offset);
    // The same symbol with a halo of that colour and width around its text.
    Symbol withHalo(const QColor& color, double width) const;
};
