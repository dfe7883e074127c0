#include "SunAltitude.h"

#include <libnova/solar.h>
#include <libnova/transform.h>

double SunAltitude::at(const QGeoCoordinate& place, const QDateTime& moment)
{
    // The Julian day from the Unix epoch (JD 2440587.5), in UTC.
    const double julianDay = 2440587.5 + double(moment.toMSecsSinceEpoch()) / 86400000.0;
    ln_equ_posn sun{};
    ln_get_solar_equ_coords(julianDay, &sun);
    ln_lnlat_posn observer{place.longitude(), place.latitude()}; // east positive
    ln_hrz_posn seen{};
    ln_get_hrz_from_equ(&sun, &observer, julianDay, &seen);
    return seen.alt;
}
