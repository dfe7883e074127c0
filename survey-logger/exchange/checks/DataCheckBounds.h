#pragma once

#include <optional>
#include <QMap>
#include <QString>

// The bounds of the data checks, from a small JSON file beside the configuration
// ("dataChecks.json"); a member missing from the file keeps its built-in value.
struct DataCheckBounds
{
    double sightingFromTrackKm = 5; // a sighting further from the track at its time
    double jumpKnots = 40;          // a position jump between consecutive fixes faster
    qint64 gapSeconds = 60;         // no fix for longer, while on transect
    // A row whose fix was older than this at its stamp; the fix-age limit of the settings.
    qint64 fixAgeSeconds = 10;
    // The outer edge (metres from the ship) of each distance bin; a bin whose edge lies
    // beyond the transect width is not held by it.
    QMap<QString, int> binOuterMetres{{"1", 50}, {"2", 100}, {"3", 200}, {"4", 300}};

    // The bounds of a file; the built-in ones when it does not exist; none, with the
    // reason, when it cannot be read or holds a value that is not acceptable.
    static std::optional<DataCheckBounds> fromFile(const QString& path, QString* error);
    static std::optional<DataCheckBounds> fromJson(const QByteArray& json, QString* error);
};
