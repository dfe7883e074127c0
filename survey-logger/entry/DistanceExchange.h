#pragma once

#include "ExchangeRun.h"

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;

// The Data menu's distance-sampling table for the views: the on-effort sightings of the
// dates and species chosen, one row each, and a row for every effort leg without one,
// written into the export folder (distance_<stamp>.csv), with the name and area of a survey
// area when a GeoJSON file is given. The gap bound is the ESAS campaign's and the distance
// bands are the ESAS export's, so that the table's effort is the one the ESAS file counts.
// The table is made beside the window on connections of its own that only read; its outcome
// comes as properties, a signal and log entries (its first line in the status line).
class DistanceExchange : public ExchangeRun
{
    Q_OBJECT
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
        QString configurationFolder;
    };

    explicit DistanceExchange(const Parts& parts, QObject* parent = nullptr);

    bool exporting() const { return running(); }

    // Starts writing the table: local dates yyyy-MM-dd or empty (open), species codes
    // separated by commas or empty (every species), a GeoJSON file or empty; false, with
    // the reason in resultText, when it cannot start.
    Q_INVOKABLE bool exportDistance(const QString& from, const QString& to, const QString& species,
                                    const QString& areaFile);

signals:
    void exportingChanged();
    // The export ended: the path of the file written, or empty.
    void exportFinished(bool ok, const QString& path);

private:
    struct Outcome;

    QString newFilePath() const;
    void finish(const Outcome& outcome);

    Parts m_parts;
};
