#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data gis: writes the observations, the animals' positions, the track and the
// effort into a GIS file (GPKG, the default, GPX, KML, GeoJSON or FlatGeobuf), of one local
// day when --date is given; the gap bound is the campaign's. Prints the features per layer.
class GisCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
