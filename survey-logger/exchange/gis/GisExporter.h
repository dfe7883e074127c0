#pragma once

#include "GisFormat.h"
#include "store/StoreResult.h"

#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

// Writes the survey into a GIS file through GDAL/OGR, in EPSG:4326:
// - observations: every sighting at the ship's position, every column typed, with the
//   ship's course (from the fixes around its time) and the perpendicular distance;
// - sightings: the animals' own positions, along course + angle over the distance on
//   the WGS 84 ellipsoid, where angle, distance and course are known;
// - track: one line per day, transect and effort state, cut at gaps and at 180 degrees;
// - effort: the stretches of on-transect legs, with their length and transect width; the
//   legs are those the ESAS export counts (the same rule, the same gap bound).
// GPX takes the observations as waypoints and the track as tracks only. The database is
// read on connections of its own that never write, so the export may run beside keying.
class GisExporter
{
public:
    struct Options
    {
        GisFormat format;
        QString date;              // yyyy-MM-dd: that local day only; empty: every day
        qint64 maxLegSeconds = 60; // fixes further apart are a gap, not a leg
    };
    struct Layer
    {
        QString name;
        int features = 0;
    };
    struct Summary
    {
        QStringList files;
        QList<Layer> layers;
        double effortKm = 0;
        int withoutCourse = 0; // sightings with angle and distance but no course to turn them
        QStringList leftOut;   // values that did not fit their field, by row
        int leftOutCount = 0;
        // Observations without a position in a format that cannot hold them, left out: their
        // record numbers (the local date and time of a row without one).
        QStringList withoutPosition;
    };
    // done of total steps so far.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit GisExporter(Options options);

    StoreResult write(const QString& databaseFile, const QString& outFile, Summary* summary,
                      const Progress& progress = {}) const;
    // The summary for a person: files, features per layer, effort, what was left out.
    static QString describe(const Summary& summary);

private:
    struct Run;
    StoreResult readTrack(const QString& databaseFile, Run& run, const Progress& progress) const;
    StoreResult makeLayer(Run& run, int layer) const;
    StoreResult writeTrack(Run& run) const;
    StoreResult writeEffort(Run& run) const;
    StoreResult writeObservations(const QString& databaseFile, Run& run,
                                  const Progress& progress) const;

    Options m_options;
};
