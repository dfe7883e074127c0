#pragma once

#include "ExchangeRun.h"

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;

// The Data menu's ESAS export for the views: the campaign file of the configuration
// folder to show and edit, and the export into the export folder, which is checked
// against the ESAS schemas before it is kept. The export reads the database on a thread
// of its own, so the window stays responsive and keying goes on; its progress comes as
// rows read of all rows, its outcome in resultText, exportFinished and the log.
class EsasExchange : public ExchangeRun
{
    Q_OBJECT
    Q_PROPERTY(QString campaignText READ campaignText NOTIFY campaignTextChanged)
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
        QString configurationFolder;
    };

    explicit EsasExchange(const Parts& parts, QObject* parent = nullptr);

    bool exporting() const { return running(); }

    QString campaignText() const { return m_campaignText; }
    QString campaignFile() const;

    // Reads the campaign file again.
    Q_INVOKABLE void loadCampaign();
    // Keeps the campaign text (when it is a valid campaign) and starts writing the ESAS
    // file; false, with the reason in resultText, when it cannot start.
    Q_INVOKABLE bool exportEsas(const QString& campaignText);

signals:
    void campaignTextChanged();
    void exportingChanged();
    // The export ended: the path of the file written, or empty.
    void exportFinished(bool ok, const QString& path);

private:
    struct Outcome;

    QString newFilePath() const;
    void finish(const Outcome& outcome);

    Parts m_parts;
    QString m_campaignText;
};
