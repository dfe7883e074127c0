#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data push: pushes the rows (of local dates from --since on, when given) to the
// programme archive at --to under --station (when empty: this installation's station id,
// for Pelagrin's own database only) and prints the progress and a summary.
class PushCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
