#pragma once

#include "exchange/checks/DataCheckBounds.h"
#include "store/StoreValue.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The data checks as the review grid's "Problems" filter asks for them: every row with a
// finding, by its row id, with the plain sentences of its findings (each track point on
// its own, not grouped). Holds copies of all it needs, so that run() may go on a thread
// of its own.
class GridProblemCheck
{
public:
    GridProblemCheck(QString databaseFile, DataCheckBounds bounds, QSet<QString> validSpecies);

    // The rows whose local date lies from..to (yyyy-MM-dd; empty: open).
    StoreValue<QHash<qint64, QStringList>> run(const QString& from, const QString& to) const;

private:
    QString m_databaseFile;
    DataCheckBounds m_bounds;
    QSet<QString> m_validSpecies;
};
