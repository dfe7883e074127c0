#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data pull: writes every station's rows of one cruise of the archive into a new
// database file and prints how many.
class PullCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
