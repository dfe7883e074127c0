#pragma once

#include <optional>
#include <QString>

class QCommandLineParser;

// What every command of pelagrin-data shares: the database Pelagrin itself uses, the
// one-line failure on standard error, the checks of dates and the effort's gap bound.
// Each command is a class of its own (ExportCommand, EsasCommand, ...) with one run()
// that main() picks by name; a command writes its results to standard output and a single
// line to standard error on failure, and returns the exit status.
class DataCommand
{
public:
    // Runs one command: arguments are the positional ones (the command first), database the
    // --db file or Pelagrin's own.
    using Run = int (*)(const QCommandLineParser& parser, const QStringList& arguments,
                        const QString& database);

    // The database Pelagrin itself uses on this computer.
    static QString programDatabase();
    // Whether database is that file, by whatever path it is named.
    static bool isProgramDatabase(const QString& database);

    // Prints "pelagrin-data: " and the message to standard error; returns 1.
    static int fail(const QString& message);

    // 0 when database is a Pelagrin database, the only kind a command that reads opens;
    // else 1, after saying what the file is (no such file, empty, not SQLite, other tables).
    // Checked before anything else is read, so that the reason comes first.
    static int refusedDatabase(const QString& database);

    // Whether date is empty or a date written YYYY-MM-DD.
    static bool isDateOrEmpty(const QString& date);
    // The gap bound of the campaign, so that the effort is the one the ESAS file counts:
    // of the campaign file given, else of the configuration's (60 s when it has none);
    // none, with the reason, when the file given cannot be read or holds no valid bound.
    static std::optional<qint64> gapBoundOf(const QString& campaignFile, QString* error);
};
