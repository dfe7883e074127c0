/*
 * Converts between zoom and scale: each zoom level halves the ground metres per pixel, and the
 * scale divides that length by a 96-dpi pixel's length; zoomOf inverts ofZoom.
 */
#include "MapScale.h"

#include <cmath>

namespace {

constexpr double equatorResolution = 156543.03392804097; // metres per pixel at zoom 0
constexpr double metresPerPixelAt96Dpi = 0.0254 / 96;

} // namespace

double MapScale::resolutionOfZoom(double zoom)
{
    return equatorResolution / std::exp2(zoom);
}

double MapScale::ofZoom(double zoom)
{
    return resolutionOfZoom(zoom) / metresPerPixelAt96Dpi;
}

double MapScale::zoomOf(double scale)
{
    return std::log2(equatorResolution / (scale * metresPerPixelAt96Dpi));
}
