#pragma once

#include <QStringList>

class QCommandLineParser;

// pelagrin-data dwca: writes the survey data of the dates as a Darwin Core Archive (an
// event core with occurrences and measurements, meta.xml and eml.xml) and prints what it
// holds and what was left out. The database is only read. The data set description comes
// from --eml FILE.json or from the settings the Data menu's export keeps; species without
// a scientific name stop the export before anything is written, unless --skip-unknown
// leaves them out.
class DwcaCommand
{
public:
    // The exit status; arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    static int run(const QCommandLineParser& parser, const QStringList& arguments,
                   const QString& database);
};
