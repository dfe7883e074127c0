/*
 * Wraps one sqlite3_stmt on the raw handle under a Qt SQL connection, so bulk paths can bind and
 * step it without QSqlQuery. handleOf takes the raw handle from the Qt driver and the constructor
 * prepares the statement once. Callers then bind values and call run(), or step rows with next()
 * and read columns; reset() readies it for the next values. Errors are kept as text in m_error and
 * become a StoreResult where one is returned.
 */
#include "SqliteStatement.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

sqlite3* SqliteStatement::handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || db.driver() == nullptr) {
        return nullptr;
    }
    const QVariant handle = db.driver()->handle();
    // A handle with any other type name yields null rather than being cast as a sqlite3 pointer.
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.data());
}

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql) : m_handle(handle)
{
    if (handle == nullptr) {
        m_error = QStringLiteral("database is not open");
        return;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &m_statement,
                           nullptr) != SQLITE_OK) {
        // The message is read from the connection before the statement is finalized; finalize
        // accepts a null statement, and m_statement ends null so ok() reports the failure.
        fail();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::fail()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_handle));
}

void SqliteStatement::bindNull(int index)
{
    // SQLite numbers parameters from 1, so index 0 binds the first ?.
    sqlite3_bind_null(m_statement, index + 1);
}

void SqliteStatement::bindText(int index, QStringView text)
{
    // The size is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT makes SQLite copy the text, so
    // the view need not outlive the call.
    sqlite3_bind_text16(m_statement, index + 1, text.utf16(),
                        static_cast<int>(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

void SqliteStatement::bindInteger(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index + 1, value);
}

void SqliteStatement::bindReal(int index, double value)
{
    sqlite3_bind_double(m_statement, index + 1, value);
}

void SqliteStatement::bindValue(int index, const QVariant& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    // Every integral type binds as a 64-bit integer, bool included (true as 1); float and double
    // bind as real; anything else binds by its text, a QDate for instance as 2026-07-01.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bindInteger(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindReal(index, value.toDouble());
        break;
    default:
        bindText(index, value.toString());
    }
}

bool SqliteStatement::next()
{
    if (m_statement == nullptr) {
        return false;
    }
    m_error.clear(); // the error of the last step only
    const int step = sqlite3_step(m_statement);
    if (step == SQLITE_ROW) {
        return true;
    }
    // A step that is neither a row nor the end sets the error, so a caller tells the end from a
    // failure by whether error() is empty.
    if (step != SQLITE_DONE) {
        fail();
    }
    return false;
}

StoreResult SqliteStatement::run()
{
    if (m_statement == nullptr) {
        return StoreResult::failure(m_error);
    }
    m_error.clear();
    const int step = sqlite3_step(m_statement);
    StoreResult result;
    if (step != SQLITE_DONE && step != SQLITE_ROW) {
        fail();
        // The low byte is the primary result code, so an extended code such as
        // SQLITE_BUSY_SNAPSHOT still counts as busy.
        const int primary = step & 0xff;
        result = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? StoreResult::busy(m_error)
                                                                    : StoreResult::failure(m_error);
    }
    // The reset also clears every binding, so each value must be bound again before the next run.
    reset();
    return result;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

SqliteStatement::Kind SqliteStatement::kind(int column) const
{
    return static_cast<Kind>(sqlite3_column_type(m_statement, column));
}

QByteArrayView SqliteStatement::utf8(int column) const
{
    // The text is fetched before its byte count, the order SQLite requires; the view points into
    // SQLite's memory and lasts only until the next step, reset or finalize.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(m_statement, column));
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}
