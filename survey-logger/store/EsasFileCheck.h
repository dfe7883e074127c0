#pragma once

#include "EsasTableSchema.h"

#include <QHash>
#include <QList>

// Checks a European Seabirds at Sea submission file against the published table
// schemas (built into the program): one FI record; every row's record type known; its
// values of the right type, code list, pattern, length and range, required ones present;
// ids unique; positions naming known samples, samples known campaigns and observations
// known positions.
class EsasFileCheck
{
public:
    struct Problem
    {
        int line = 0; // 1-based; 0 for the file as a whole
        QString text;
    };

    // The built-in schemas; a schema that cannot be read is a problem of every check.
    EsasFileCheck();

    QList<Problem> check(const QByteArray& file) const;
    QString schemaError() const { return m_schemaError; }
    const EsasTableSchema* schemaOf(const QString& recordType) const;

private:
    struct Key
    {
        QString value;
        int line = 0;
    };
    using Keys = QHash<QString, QHash<QString, Key>>; // table -> field -> value -> first line

    void checkRow(int line, const QStringList& values, const EsasTableSchema& schema,
                  QHash<QString, QHash<QString, int>>& seen, QList<Problem>& problems) const;
    // A value that names a record of another table, to be looked up once the whole file
    // has been read; only these are kept of the rows, so a long file is checked in little
    // memory.
    struct Mention
    {
        int line = 0;
        const EsasTableSchema::Reference* reference = nullptr;
        QString value;
    };

    void collectMentions(int line, const QStringList& values, const EsasTableSchema& schema,
                         QList<Mention>& mentions) const;
    void checkReferences(const QList<Mention>& mentions,
                         const QHash<QString, QHash<QString, int>>& seen,
                         QList<Problem>& problems) const;

    QHash<QString, EsasTableSchema> m_byRecordType;
    QHash<QString, QString> m_recordTypeByResource; // "positions" -> "EP"
    QString m_schemaError;
};
