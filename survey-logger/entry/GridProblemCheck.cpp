/*
 * Runs the data checks with one finding per row over a local date range, then regroups their
 * sentences by row id for the review grid's filter. The constructor only stores the copies that
 * run() reads.
 */
#include "GridProblemCheck.h"

#include "exchange/checks/DataCheck.h"

GridProblemCheck::GridProblemCheck(QString databaseFile, DataCheckBounds bounds,
                                   QSet<QString> validSpecies)
    : m_databaseFile(std::move(databaseFile)), m_bounds(std::move(bounds)),
      m_validSpecies(std::move(validSpecies))
{
}

StoreValue<QHash<qint64, QStringList>> GridProblemCheck::run(const QString& from,
                                                             const QString& to) const
{
    const StoreValue<QList<DataCheck::Finding>> findings =
        DataCheck(m_bounds, m_validSpecies)
            .run(m_databaseFile, from, to, DataCheck::Grouping::EachRow);
    if (!findings.ok()) {
        return StoreResult::failure(findings.error());
    }
    QHash<qint64, QStringList> byRow;
    for (const DataCheck::Finding& finding : findings.value()) {
        // A row with several findings keeps them in the order the checks returned them, one list
        // entry each.
        byRow[finding.rowId] << finding.text;
    }
    return byRow;
}
