#include "DatabaseFileCheck.h"

#include "ObservationSchema.h"

#include <memory>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QUrl>
#include <sqlite3.h>

namespace {

// These deleters let the unique_ptr aliases below release SQLite objects on every early return.
struct CloseDatabase
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

QString textOf(sqlite3_stmt* row, int column)
{
    // sqlite3_column_text is called before sqlite3_column_bytes so the byte count matches the
    // UTF-8 text; a NULL column gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

// The declared types of a table's columns by lower-case name, or the SQLite error code
// of the read (SQLITE_OK and no columns: there is no such table).
int columnsOf(sqlite3* db, const char* table, QHash<QString, QString>* columns)
{
    sqlite3_stmt* raw = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &raw, nullptr);
    // The statement is wrapped even when prepare fails; finalizing a null statement does nothing.
    Statement statement(raw);
    if (prepared != SQLITE_OK) {
        return sqlite3_extended_errcode(db);
    }
    // SQLITE_STATIC means table must outlive the statement; the callers pass string literals.
    sqlite3_bind_text(raw, 1, table, -1, SQLITE_STATIC);
    int stepped = SQLITE_ROW;
    while ((stepped = sqlite3_step(raw)) == SQLITE_ROW) {
        columns->insert(textOf(raw, 0).toLower(), textOf(raw, 1).toLower());
    }
    return stepped == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(db);
}

DatabaseFileCheck::Verdict verdict(DatabaseFileCheck::Kind kind, const QString& reason = {})
{
    return {kind, reason};
}

} // namespace

DatabaseFileCheck::Verdict DatabaseFileCheck::of(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile()) {
        // A folder also lands here, because isFile() is false for it.
        return verdict(Kind::Missing, QStringLiteral("there is no database file ") + file);
    }
    const QString notOurs = file + QStringLiteral(" is not a Pelagrin database: ");
    if (info.size() == 0) {
        return verdict(Kind::Empty, notOurs + QStringLiteral("the file is empty"));
    }
    // mode=ro as well as the flag: SQLite neither creates nor writes the file.
    const QByteArray uri =
        QUrl::fromLocalFile(info.absoluteFilePath()).toEncoded() + QByteArrayLiteral("?mode=ro");
    sqlite3* raw = nullptr;
    // raw is wrapped even when the open fails, because SQLite may still allocate a handle; its
    // message is read before the wrapper closes it.
    const int opened =
        sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    const Database db(raw);
    if (opened != SQLITE_OK) {
        return verdict(
            Kind::Unreadable,
            QStringLiteral("cannot read %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(raw))));
    }
    // This waits up to 5000 ms for a lock held by another connection, the same value as
    // DatabaseConnection::busyTimeoutMs().
    sqlite3_busy_timeout(raw, 5000);
    QHash<QString, QString> observations;
    const int read = columnsOf(raw, "observations", &observations);
    // The low byte of an extended error code is its primary code, so every extended variant of
    // SQLITE_NOTADB counts here.
    if ((read & 0xff) == SQLITE_NOTADB) {
        return verdict(Kind::NotSqlite, notOurs + QStringLiteral("not an SQLite database"));
    }
    if (read != SQLITE_OK) {
        return verdict(
            Kind::Unreadable,
            QStringLiteral("cannot read %1: %2").arg(file, QString::fromUtf8(sqlite3_errmsg(raw))));
    }
    if (observations.isEmpty()) {
        return verdict(Kind::Foreign, notOurs + QStringLiteral("it has no observations table"));
    }
    QStringList missing;
    QStringList otherType;
    // Keys were lower-cased when read, so a column matches only if ObservationSchema gives its
    // name and declared type in lower case.
    for (const ObservationSchema::Column& column : ObservationSchema::columns()) {
        const QString name = QString::fromLatin1(column.name);
        const auto found = observations.constFind(name);
        if (found == observations.constEnd()) {
            missing << name;
        } else if (*found != QString::fromLatin1(column.declaredType)) {
            otherType << name;
        }
    }
    // Only flock_id missing on its own is tolerated. Missing {flock_id} goes on to the log check,
    // while missing {flock_id, depth} gives "without flock_id, depth".
    if (!otherType.isEmpty() || (!missing.isEmpty() && missing != QStringList{"flock_id"})) {
        QStringList faults;
        if (!missing.isEmpty()) {
            faults << QStringLiteral("without %1").arg(missing.join(QStringLiteral(", ")));
        }
        if (!otherType.isEmpty()) {
            faults
                << QStringLiteral("%1 of another type").arg(otherType.join(QStringLiteral(", ")));
        }
        return verdict(Kind::Foreign, notOurs +
                                          QStringLiteral("its observations table is not "
                                                         "Pelagrin's (") +
                                          faults.join(QStringLiteral("; ")) + QLatin1Char(')'));
    }
    QHash<QString, QString> log;
    // A failed read of `log` also counts as Foreign here, not Unreadable.
    if (columnsOf(raw, "log", &log) != SQLITE_OK || !log.contains(QStringLiteral("message"))) {
        return verdict(Kind::Foreign, notOurs + QStringLiteral("it has no log table"));
    }
    // Here missing can only be exactly flock_id.
    if (!missing.isEmpty()) {
        return verdict(Kind::OlderPelagrin,
                       file + QStringLiteral(" is a Pelagrin database of an older release "
                                             "(without flock_id); Pelagrin brings it up to "
                                             "date when it opens it as its own database"));
    }
    return verdict(Kind::Pelagrin);
}

QString DatabaseFileCheck::refusalToRead(const QString& file)
{
    // The reason is empty only for Kind::Pelagrin, so an OlderPelagrin file is refused too.
    return of(file).reason;
}
