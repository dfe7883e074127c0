#pragma once

#include "exchange/effort/TrackLines.h"

#include <optional>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// What the day report shows of one local date, gathered in one pass over its rows.
struct DayReportData
{
    struct Sighting
    {
        QString species;
        qint64 count = 0; // the individuals; 0 when the count is missing or not a number
        QString time;     // local, hh:mm:ss
        std::optional<QPointF> place; // x longitude, y latitude
    };
    // The effort of one transect: the legs the ESAS export counts, and the Beaufort of its
    // on-transect rows (-1: none given).
    struct Effort
    {
        QString transect;
        qint64 seconds = 0;
        double km = 0;
        int beaufortLowest = -1;
        int beaufortHighest = -1;
    };
    struct SpeciesTally
    {
        QString code;
        int records = 0;
        qint64 individuals = 0;
    };
    // The survey conditions from a moment of the day on (minutes after local midnight).
    struct Conditions
    {
        int minute = 0;
        int beaufort = -1;
        QString port;
        QString starboard;
    };

    // A comment typed with a sighting (or alone, as a row without a species).
    struct Comment
    {
        QString time; // local, hh:mm:ss
        QString species;
        QString text;
    };

    QString date;
    // The trip ids, vessels and observers (port and starboard) of the day's rows, each once,
    // in the order they were first given.
    QStringList trips;
    QStringList vessels;
    QStringList observers;
    QList<Comment> comments; // in time order
    int rows = 0;            // track points and sightings of the date
    QList<TrackLines::Line> track;
    QList<Sighting> sightings;
    QList<Effort> effort;         // in the order the transects began
    QList<Conditions> conditions; // each change, in time order
    int firstMinute = 0;          // of the first and the last row
    int lastMinute = 0;

    // Records and individuals per species code, the most individuals first (then by
    // records, then by code).
    QList<SpeciesTally> speciesTallies() const;
    double effortKm() const;
    qint64 effortSeconds() const;
};
