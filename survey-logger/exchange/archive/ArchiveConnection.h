#pragma once

#include "store/StoreResult.h"
#include "store/StoreValue.h"

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_conn;

// One libpq connection to the programme archive, a PostgreSQL database. Every failure
// comes back as a result whose error is libpq's message on one line. Values travel only
// as statement parameters, names only through identifier(); no SQL is built from data.
class ArchiveConnection
{
public:
    ArchiveConnection() = default;
    ~ArchiveConnection();
    ArchiveConnection(const ArchiveConnection&) = delete;
    ArchiveConnection& operator=(const ArchiveConnection&) = delete;

    // Why a connection string is refused before any connection is tried: it cannot be
    // read, or it holds a password (which belongs in PGPASSWORD, ~/.pgpass or a service
    // file, never on a command line or in the settings). Empty when it is acceptable.
    static QString refusal(const QString& conninfo);

    StoreResult open(const QString& conninfo);
    bool isOpen() const { return m_connection != nullptr; }

    // A name quoted for SQL.
    QString identifier(const QString& name) const;

    // Runs statements that return no rows.
    StoreResult exec(const QString& sql);
    // Runs the statements one after the other; the first failure ends it.
    StoreResult execAll(const QStringList& statements);
    // Runs one statement that returns no rows and gives the number of rows it touched.
    StoreValue<qint64> execCounted(const QString& sql);
    // Runs one statement with text parameters (a null QString is SQL NULL) and returns
    // its rows, every value as text (SQL NULL: a null QString).
    StoreValue<QList<QStringList>> query(const QString& sql, const QStringList& parameters = {});
    // Where the server refused a COPY's data: the line (from 1; 0 when no line was named),
    // the column and the server's message without the place.
    struct CopyFault
    {
        qint64 line = 0;
        QString column;
        QString message;
    };
    // Runs a COPY ... FROM STDIN and sends what next() yields until it yields an empty
    // chunk; a failure of next() (a non-empty error) ends the copy with that error. When
    // the server refuses a line, fault (if given) says which.
    StoreResult copyIn(const QString& sql, const std::function<QByteArray(QString* error)>& next,
                       CopyFault* fault = nullptr);

private:
    QString lastError() const;

    pg_conn* m_connection = nullptr;
};
