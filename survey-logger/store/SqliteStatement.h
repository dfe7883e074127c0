#pragma once

#include "StoreResult.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement on the SQLite handle under an open connection, for the bulk
// paths (export, import, the review grid) where a statement runs for every row and
// every value. Prepared once, bound and run many times; finalized with the object, so
// it must not outlive the transaction it serves. Indexes are 0-based.
class SqliteStatement
{
public:
    // The storage class of a column value, as SQLite reports it.
    enum class Kind
    {
        Integer = 1,
        Real = 2,
        Text = 3,
        Blob = 4,
        Null = 5
    };

    // The SQLite handle of an open connection; null when there is none.
    static sqlite3* handleOf(const QSqlDatabase& db);

    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool ok() const { return m_statement != nullptr; }
    QString error() const { return m_error; }

    void bindNull(int index);
    void bindText(int index, QStringView text);
    void bindInteger(int index, qint64 value);
    void bindReal(int index, double value);
    // A value as the Qt driver would bind it: null, integer, real or text.
    void bindValue(int index, const QVariant& value);
    // Steps to the next row: true with a row, false at the end or on a failure
    // (error() then says which).
    bool next();
    // Runs a statement that returns no rows, then makes it ready to run again.
    StoreResult run();
    void reset();

    int columnCount() const;
    Kind kind(int column) const;
    // The value as UTF-8 text (integers in decimal); empty for null.
    QByteArrayView utf8(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;

private:
    void fail();

    sqlite3* m_handle = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QString m_error;
};
