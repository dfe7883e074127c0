#pragma once

#include "ExchangeRun.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

class AppSettings;
class DiagnosticLog;
class ObservationDatabase;
class PublicationSettings;

// The Data menu's Darwin Core Archive export for the views: the data set description
// (asked for the first time, then kept in the settings), the dates, and the archive
// written into the export folder as <trip>_<from>_<to>.dwca.zip. The export reads the
// database on a thread of its own. Species codes without a scientific name stop it before
// anything is written and are handed to the view (unknownSpecies, unknownSpeciesFound) to
// confirm; exporting again with skipUnknown leaves them out and names them in the summary.
class DwcaExchange : public ExchangeRun
{
    Q_OBJECT
    Q_PROPERTY(bool exporting READ exporting NOTIFY exportingChanged)
    // title, abstract, contactName, contactEmail, license, citation as kept.
    Q_PROPERTY(QVariantMap description READ description NOTIFY descriptionChanged)
    // Whether the kept description lacks something an archive needs.
    Q_PROPERTY(bool descriptionIncomplete READ descriptionIncomplete NOTIFY descriptionChanged)
    // The codes without a scientific name the last export stopped at, with their counts.
    Q_PROPERTY(QString unknownSpecies READ unknownSpecies NOTIFY unknownSpeciesFound)

public:
    struct Parts
    {
        ObservationDatabase& database;
        AppSettings& settings;
        PublicationSettings& publication;
        DiagnosticLog& log;
        QString configurationFolder;
    };

    explicit DwcaExchange(const Parts& parts, QObject* parent = nullptr);

    bool exporting() const { return running(); }
    QVariantMap description() const;
    bool descriptionIncomplete() const;
    QString unknownSpecies() const { return m_unknownSpecies; }

    // Keeps the description (when complete) and starts writing the archive of the local
    // dates (yyyy-MM-dd; empty: open); false, with the reason in resultText, when it cannot
    // start.
    Q_INVOKABLE bool exportArchive(const QString& from, const QString& to,
                                   const QVariantMap& description, bool skipUnknown);

signals:
    void exportingChanged();
    void descriptionChanged();
    void unknownSpeciesFound(const QString& codes);
    // The export ended: the path of the archive written, or empty.
    void exportFinished(bool ok, const QString& path);

private:
    struct Outcome;

    void finish(const Outcome& outcome);

    Parts m_parts;
    QString m_unknownSpecies;
};
