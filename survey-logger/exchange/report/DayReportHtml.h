#pragma once

#include "DayReportData.h"
#include "exchange/checks/DataCheck.h"
#include "SpeciesNames.h"

#include <QSet>
#include <QString>

// The day report as one HTML document that needs nothing else to be read or printed: a
// header naming the trip, vessel and observers, the map (SVG with its picture embedded),
// the effort per transect, the species with their names, the charts as inline SVG, the
// day's comments, the data-check findings and a footer saying what made it from what. Laid out for
// A4: the browser prints it on two pages.
class DayReportHtml
{
public:
    struct Content
    {
        const DayReportData* data = nullptr;
        QString mapSvg;
        const SpeciesNames* names = nullptr;
        QSet<QString> validSpecies; // empty: codes are checked against the names only
        QList<DataCheck::Finding> findings;
        QString version;
        QString databaseFile;
        QString madeAt; // local time, for a person
    };

    static QString document(const Content& content);

    // "1:05" of a duration in seconds (hours and minutes).
    static QString hoursAndMinutes(qint64 seconds);
    // Whether a code is one the configuration knows.
    static bool isKnown(const Content& content, const QString& code);

private:
    static QString legend();
    static QString summary(const Content& content);
    static QString header(const DayReportData& data);
    static QString comments(const DayReportData& data);
    static QString effortTable(const DayReportData& data);
    static QString speciesTable(const Content& content);
    static QString charts(const Content& content);
    static QString findings(const Content& content);
};
