#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data export: writes the settings, observations and log files of the Data
// menu's export into --out (when empty: the settings' export folder for the program's
// database, the database's folder for another) and prints their paths.
class ExportCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
