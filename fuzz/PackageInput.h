#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A tile package as a fuzz input describes it. An input that starts with "PK" is the
// zip archive itself, written as it is. Any other input lists the archive's entries:
// each starts with a line "== <name>" (ending in " *" for a compressed entry) and its
// content runs up to the line feed before the next such line; the entries are written
// into a new, sound archive, so that the fuzzer works on the package's content rather
// than on the archive's checksums.
class PackageInput
{
public:
    struct Entry
    {
        QString name;
        QByteArray content;
        bool compressed = false;
    };

    static bool isArchive(const QByteArray& input) { return input.startsWith("PK"); }
    static QList<Entry> entriesOf(const QByteArray& input);
    // Writes the archive the input describes; false when it cannot be written.
    static bool write(const QByteArray& input, const QString& path);

private:
    static bool writeArchive(const QList<Entry>& entries, const QString& path);
};
