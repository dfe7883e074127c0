#pragma once

// Map scale (1 : scale) and Web Mercator zoom, as tile packages state them: a screen of
// 96 pixels per inch, and the projection's metres per pixel at the equator.
class MapScale
{
public:
    static double ofZoom(double zoom);
    static double zoomOf(double scale);
    static double resolutionOfZoom(double zoom);
};
