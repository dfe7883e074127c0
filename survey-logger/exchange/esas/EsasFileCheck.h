#pragma once

#include "EsasTableSchema.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>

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

    // A value that names a record of another table, to be looked up once the whole file
    // has been read; only these are kept of the rows, so a long file is checked in little
    // memory.
    struct Mention
    {
        int line = 0;
        const EsasTableSchema::Reference* reference = nullptr;
        QString value;
    };

    // The same check fed one line at a time, in file order, so that a long file is checked
    // as it is written: only the ids and the values that name other records are kept.
    class Reading
    {
    public:
        explicit Reading(const EsasFileCheck& check) : m_check(check) {}
        // A line without its line break.
        void add(QByteArrayView line);
        // Every problem found, in line order.
        QList<Problem> finish();
        // Problems found so far.
        qsizetype problemCount() const { return m_problems.size(); }

    private:
        const EsasFileCheck& m_check;
        QStringDecoder m_utf8{QStringDecoder::Utf8};
        bool m_notUtf8 = false;
        int m_line = 0;
        int m_fileRecords = 0;
        QHash<QString, QHash<QString, int>> m_seen; // record type.field -> value -> line
        QList<Problem> m_problems;
        QList<Mention> m_mentions;
    };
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

    void collectMentions(int line, const QStringList& values, const EsasTableSchema& schema,
                         QList<Mention>& mentions) const;
    void checkReferences(const QList<Mention>& mentions,
                         const QHash<QString, QHash<QString, int>>& seen,
                         QList<Problem>& problems) const;

    QHash<QString, EsasTableSchema> m_byRecordType;
    QHash<QString, QString> m_recordTypeByResource; // "positions" -> "EP"
    QString m_schemaError;
};
