#pragma once

#include "ExchangeRun.h"

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class GeoJsonParser;
class ObservationDatabase;

// The Data menu's day report for the views: the report of one local date written as an
// HTML file into the export folder (day-report_<date>.html, replaced when made again) and
// opened in the system's browser. The basemap, survey areas, species lists and check
// bounds are those of the settings and the configuration folder; the gap bound is the
// ESAS campaign's. The report is made beside the window on connections of its own; its
// outcome comes as properties, a signal and log entries.
class DayReportExchange : public ExchangeRun
{
    Q_OBJECT
    Q_PROPERTY(bool reporting READ reporting NOTIFY reportingChanged)
    Q_PROPERTY(QString lastReportPath READ lastReportPath NOTIFY reportFinished)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
        GeoJsonParser& geoJsonParser;
        QString configurationFolder;
    };

    explicit DayReportExchange(const Parts& parts, QObject* parent = nullptr);

    bool reporting() const { return running(); }

    QString lastReportPath() const { return m_lastReportPath; }

    // Starts the report of a date (yyyy-MM-dd); false, with the reason in resultText, when
    // it cannot start.
    Q_INVOKABLE bool makeReport(const QString& date);

signals:
    void reportingChanged();
    // The report ended: the path of the file written, or empty.
    void reportFinished(bool ok, const QString& path);

private:
    struct Outcome;

    qint64 gapBound() const;
    QVariantList surveyAreas() const;
    void finish(const Outcome& outcome);

    Parts m_parts;
    QString m_lastReportPath;
};
