#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data report: writes the day report of one local date (YYYY-MM-DD) as one HTML
// file and prints its path.
class ReportCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
