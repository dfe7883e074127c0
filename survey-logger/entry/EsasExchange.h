#pragma once

#include <QObject>
#include <QString>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;

// The Data menu's ESAS export for the views: the campaign file of the configuration
// folder to show and edit, and the export into the export folder, which is checked
// against the ESAS schemas before it is kept. The outcome is told in resultText and the
// log.
class EsasExchange : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString campaignText READ campaignText NOTIFY campaignTextChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        DiagnosticLog& log;
        QString configurationFolder;
    };

    explicit EsasExchange(const Parts& parts, QObject* parent = nullptr);

    QString campaignText() const { return m_campaignText; }
    QString resultText() const { return m_resultText; }
    QString campaignFile() const;

    // Reads the campaign file again.
    Q_INVOKABLE void loadCampaign();
    // Keeps the campaign text (when it is a valid campaign) and writes the ESAS file;
    // the path of the file written, or empty.
    Q_INVOKABLE QString exportEsas(const QString& campaignText);

signals:
    void campaignTextChanged();
    void resultTextChanged();

private:
    QString fail(const QString& message, const QString& level = QStringLiteral("ERROR"));
    void setResult(const QString& text);

    Parts m_parts;
    QString m_campaignText;
    QString m_resultText;
};
