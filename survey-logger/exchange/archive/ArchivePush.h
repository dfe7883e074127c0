#pragma once

#include "store/StoreValue.h"

#include <functional>
#include <QString>

class ArchiveConnection;

// Pushes the rows of a logger database to the programme archive under a station id, in
// one transaction: the rows go by COPY into a temporary table, the rows marked "DEL"
// mark their earlier copies in the archive, the rows the archive holds with the same values
// are set aside, an INSERT ... ON CONFLICT per table updates the ones that changed since an
// earlier push, and a plain INSERT adds the rest. A push cut short changes nothing; pushing
// the same rows again changes nothing either.
class ArchivePush
{
public:
    struct Summary
    {
        qint64 sent = 0;
        qint64 added = 0;
        qint64 changed = 0;
    };
    // Rows copied so far of the rows to send.
    using Progress = std::function<void(qint64 copied, qint64 total)>;

    // since: the first local date pushed (yyyy-MM-dd); empty: every row.
    ArchivePush(const QString& station, const QString& since, const QString& programVersion);
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Migrates the archive's tables when they are behind, then pushes the rows of
    // databaseFile (read on a connection of its own that never writes).
    StoreValue<Summary> run(const QString& databaseFile, ArchiveConnection& archive);

    // "N rows sent, A new, C changed".
    static QString describe(const Summary& summary);

private:
    StoreValue<Summary> pushInTransaction(const QString& databaseFile, ArchiveConnection& archive);
    StoreResult copyRows(const QString& databaseFile, ArchiveConnection& archive, qint64* sent);

    QString m_station;
    QString m_since;
    QString m_programVersion;
    Progress m_progress;
};
