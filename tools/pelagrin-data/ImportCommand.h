#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data import FILE: replaces the observations with the records of FILE, after a
// backup export into --backup-dir (the default export folder when empty); prints how many
// were stored.
class ImportCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
