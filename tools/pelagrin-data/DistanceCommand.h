#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data distance: writes the distance-sampling table of the on-effort sightings
// (of every species, or of those given with --species) for the dates given, with the
// survey area of --area, and prints what it holds and what was left out. The database is
// only read.
class DistanceCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
