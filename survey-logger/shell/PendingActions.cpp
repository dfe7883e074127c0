/*
 * Each operation that has no work yet goes through notAvailable, which writes one DEBUG entry
 * naming it.
 */
#include "PendingActions.h"

#include "store/DiagnosticLog.h"

PendingActions::PendingActions(DiagnosticLog& log, QObject* parent) : QObject(parent), m_log(log) {}

void PendingActions::notAvailable(const QString& operation)
{
    m_log.logger(QStringLiteral("DEBUG"), operation + QStringLiteral(" is not available yet"));
}

void PendingActions::downloadTiles()
{
    // The entry reads "Download Tiles is not available yet".
    notAvailable(QStringLiteral("Download Tiles"));
}
