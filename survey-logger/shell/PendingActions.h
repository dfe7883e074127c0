#pragma once

#include <QObject>
#include <QString>

class DiagnosticLog;

// Menu and tool-bar operations whose work is not in this release yet. Each says
// so in the log instead of doing nothing unnoticed.
class PendingActions : public QObject
{
    Q_OBJECT

public:
    explicit PendingActions(DiagnosticLog& log, QObject* parent = nullptr);

    Q_INVOKABLE void downloadTiles();

private:
    void notAvailable(const QString& operation);

    DiagnosticLog& m_log;
};
