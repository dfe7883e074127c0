/*
 * Wraps one libpq connection: refusal() screens a connection string before open() connects. Later
 * calls run on m_connection, free each result through ResultGuard and report a failure with
 * lastError() on one line. copyIn streams a callback's chunks into COPY FROM STDIN and reads a
 * refused line's number and column from the error context.
 */
#include "ArchiveConnection.h"

#include <libpq-fe.h>
#include <QRegularExpression>
#include <vector>

namespace {

// libpq's messages span lines ("connection to server ... failed:\n  FATAL: ..."); a
// script and a dialog want one.
QString oneLine(const char* message)
{
    // simplified() folds every run of whitespace, newlines included, into one space: "failed:\n
    // FATAL: x" becomes "failed: FATAL: x".
    return QString::fromUtf8(message).simplified();
}

// Frees a result when it goes out of scope.
struct ResultGuard
{
    PGresult* result;
    ~ResultGuard() { PQclear(result); }
};

} // namespace

ArchiveConnection::~ArchiveConnection()
{
    PQfinish(m_connection);
}

QString ArchiveConnection::refusal(const QString& conninfo)
{
    char* parseError = nullptr;
    // PQconninfoParse only reads the string and connects nowhere; on failure it may set
    // parseError, which must go back through PQfreemem.
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &parseError);
    if (!options) {
        const QString error = parseError ? oneLine(parseError)
                                         : QStringLiteral("the connection string cannot be read");
        PQfreemem(parseError);
        return error;
    }
    bool holdsPassword = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        // Named at all, even empty: "password=" is on its way to holding one.
        if (qstrcmp(option->keyword, "password") == 0 && option->val) {
            holdsPassword = true;
        }
    }
    PQconninfoFree(options);
    return holdsPassword ? QStringLiteral("the connection string holds a password; give it in "
                                          "PGPASSWORD, ~/.pgpass or a service file instead")
                         : QString();
}

StoreResult ArchiveConnection::open(const QString& conninfo)
{
    const QString refused = refusal(conninfo);
    if (!refused.isEmpty()) {
        return StoreResult::failure(refused);
    }
    PQfinish(m_connection);
    m_connection = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(m_connection) != CONNECTION_OK) {
        // PQconnectdb returns a handle even when it fails; its message is read before PQfinish
        // frees it, and the null left behind keeps isOpen() false.
        const QString error = lastError();
        PQfinish(m_connection);
        m_connection = nullptr;
        return StoreResult::failure(error);
    }
    // Notices (of IF NOT EXISTS and the like) stay out of a script's output.
    PQsetNoticeProcessor(
        m_connection, [](void*, const char*) {}, nullptr);
    return {};
}

QString ArchiveConnection::lastError() const
{
    return oneLine(PQerrorMessage(m_connection));
}

QString ArchiveConnection::identifier(const QString& name) const
{
    const QByteArray utf8 = name.toUtf8();
    char* quoted = PQescapeIdentifier(m_connection, utf8.constData(), size_t(utf8.size()));
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

StoreResult ArchiveConnection::exec(const QString& sql)
{
    // PQexec also runs several semicolon-separated statements, stopping at the first failure, so
    // the status checked is that of the failing or the last one.
    const ResultGuard result{PQexec(m_connection, sql.toUtf8().constData())};
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        return StoreResult::failure(lastError());
    }
    return {};
}

StoreValue<qint64> ArchiveConnection::execCounted(const QString& sql)
{
    const ResultGuard result{PQexec(m_connection, sql.toUtf8().constData())};
    if (PQresultStatus(result.result) != PGRES_COMMAND_OK) {
        return StoreResult::failure(lastError());
    }
    // PQcmdTuples gives the count from the command tag, "42" for "UPDATE 42", and an empty string,
    // read as 0, for a command without one.
    return QByteArray(PQcmdTuples(result.result)).toLongLong();
}

StoreValue<QList<QStringList>> ArchiveConnection::query(const QString& sql,
                                                        const QStringList& parameters)
{
    QList<QByteArray> utf8;
    std::vector<const char*> values;
    for (const QString& parameter : parameters) {
        utf8 << parameter.toUtf8();
    }
    // All UTF-8 copies live in utf8 until the call returns; a null QString passes nullptr, which
    // libpq sends as NULL, and an empty one sends empty text.
    for (int i = 0; i < parameters.size(); ++i) {
        values.push_back(parameters.at(i).isNull() ? nullptr : utf8.at(i).constData());
    }
    // The null types, lengths and formats let the server infer the types and send everything as
    // text, and the final 0 asks for text results.
    const ResultGuard result{PQexecParams(m_connection, sql.toUtf8().constData(),
                                          int(values.size()), nullptr, values.data(), nullptr,
                                          nullptr, 0)};
    const ExecStatusType status = PQresultStatus(result.result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        return StoreResult::failure(lastError());
    }
    QList<QStringList> rows;
    const int columns = PQnfields(result.result);
    for (int row = 0; row < PQntuples(result.result); ++row) {
        QStringList values;
        for (int column = 0; column < columns; ++column) {
            // PQgetvalue gives an empty string for NULL too; only PQgetisnull tells NULL apart
            // from empty text.
            values << (PQgetisnull(result.result, row, column)
                           ? QString()
                           : QString::fromUtf8(PQgetvalue(result.result, row, column)));
        }
        rows << values;
    }
    return rows;
}

namespace {

// The line and column of a COPY's failure, from the server's context of it
// ("COPY pelagrin_incoming, line 5, column count: \"many\"").
ArchiveConnection::CopyFault copyFaultOf(const PGresult* result)
{
    ArchiveConnection::CopyFault fault;
    static const QRegularExpression place(
        QStringLiteral("^COPY [^,]+, line (\\d+)(?:, column ([^:]+))?"));
    const QRegularExpressionMatch match =
        place.match(QString::fromUtf8(PQresultErrorField(result, PG_DIAG_CONTEXT)));
    if (match.hasMatch()) {
        fault.line = match.captured(1).toLongLong();
        fault.column = match.captured(2);
    }
    fault.message = oneLine(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    return fault;
}

} // namespace

StoreResult ArchiveConnection::copyIn(const QString& sql,
                                      const std::function<QByteArray(QString* error)>& next,
                                      CopyFault* fault)
{
    {
        const ResultGuard started{PQexec(m_connection, sql.toUtf8().constData())};
        if (PQresultStatus(started.result) != PGRES_COPY_IN) {
            return StoreResult::failure(lastError());
        }
    }
    QString error;
    // An empty chunk ends the sending, so next() yields one only at its end; a failed
    // PQputCopyData stops early, and the server's error follows.
    for (QByteArray chunk = next(&error); !chunk.isEmpty(); chunk = next(&error)) {
        if (PQputCopyData(m_connection, chunk.constData(), int(chunk.size())) != 1) {
            break;
        }
    }
    const QByteArray reason = error.toUtf8();
    // A non-null message makes the server fail the COPY with it; nullptr ends the data normally.
    PQputCopyEnd(m_connection, error.isEmpty() ? nullptr : reason.constData());
    StoreResult outcome;
    // Every result must be read until null before the connection takes another command; only the
    // first failure is kept.
    for (PGresult* result = PQgetResult(m_connection); result; result = PQgetResult(m_connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK && outcome.ok()) {
            // The error from next() outranks the server's echo of it, and only a server refusal
            // fills fault.
            outcome = StoreResult::failure(error.isEmpty() ? lastError() : error);
            if (fault && error.isEmpty()) {
                *fault = copyFaultOf(result);
            }
        }
        PQclear(result);
    }
    return outcome;
}

StoreResult ArchiveConnection::execAll(const QStringList& statements)
{
    for (const QString& statement : statements) {
        const StoreResult ran = exec(statement);
        if (!ran.ok()) {
            return ran;
        }
    }
    return {};
}
