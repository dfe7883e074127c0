#pragma once

#include <QString>

// Writes one busy survey day for the day report's benchmark: a track point every 10
// seconds for 24 hours (8,640), and 3,000 sightings of some twenty species while on
// transect from 06:00 to 20:00, hourly transects sailed back and forth at 10 knots with the
// Beaufort and the conditions changing; into a database made by the program's own
// initialisation. Returns the number of rows written.
class BusySurveyDay
{
public:
    static constexpr const char* date = "2026-07-10";
    static int write(const QString& offlineStoragePath);
};
