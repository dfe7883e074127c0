#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data esas: writes the on-transect survey data as an ESAS submission file
// (checked before it is kept) and prints what it holds and what was left out; with --check
// FILE, checks a submission file against the published table schemas and prints each
// problem as FILE:LINE: text (exit status 1 when there is any).
class EsasCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
