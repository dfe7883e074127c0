#pragma once

#include "ExchangeRun.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;

// The Data menu's GIS export for the views: the observations, the animals' positions, the
// track and the effort written into the export folder in the format chosen, of every day
// or of one local date. The gap bound is the ESAS campaign's (from the configuration
// folder), so that the effort is the one the ESAS file counts. The export runs beside the
// window on connections of its own; its progress and outcome come as properties, signals
// and log entries.
class GisExchange : public ExchangeRun
{
    Q_OBJECT
    Q_PROPERTY(QStringList formats READ formats CONSTANT)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
        QString configurationFolder;
    };

    explicit GisExchange(const Parts& parts, QObject* parent = nullptr);

    bool exporting() const { return running(); }

    QStringList formats() const;

    // Starts writing the file (format by name; date yyyy-MM-dd or empty for every day);
    // false, with the reason in resultText, when it cannot start.
    Q_INVOKABLE bool exportGis(const QString& format, const QString& date);

signals:
    void exportingChanged();
    // The export ended: the path of the (first) file written, or empty.
    void exportFinished(bool ok, const QString& path);

private:
    struct Outcome;

    qint64 gapBound() const;
    QString newFilePath(const QString& extension) const;
    void finish(const Outcome& outcome);

    Parts m_parts;
};
