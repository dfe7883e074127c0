#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data check: checks the rows of the local dates --from..--to (or --date; empty:
// open) for mistakes to fix and prints one line a finding, then their count. Exit status 1
// when there is any error.
class CheckCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
