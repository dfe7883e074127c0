#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The three data files of the archive: their names, row types and columns, each column
// with the Darwin Core (or OBIS) term it holds. The first column of every file is the
// event's identifier: the core's id, the extensions' link to it.
class DwcaTerms
{
public:
    struct File
    {
        QString name;    // "event.txt"
        QString rowType; // the class's URI
        QStringList columns;
        QStringList terms; // the URI of each column's term
    };

    static const File& event();
    static const File& occurrence();
    static const File& measurement();

    // The column's place in the file; -1 when there is none of that name.
    static int indexOf(const File& file, const QString& column);
};
