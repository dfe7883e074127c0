#pragma once

#include "exchange/effort/TrackLines.h"
#include "GisFormat.h"
#include "store/StoreValue.h"

#include <memory>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class GDALDataset;
class OGRLayer;

// Writes layers of points and lines in EPSG:4326 into a GIS file through GDAL/OGR. The
// files are written under names of their own beside the target and get their names only
// when every layer is complete: a file the user has is never overwritten (a target that
// exists is refused) and a failed export leaves nothing behind.
class GisWriter
{
public:
    enum class FieldType
    {
        Integer,
        Real,
        Text,
        Date,      // a QDate
        Time,      // a QTime
        Timestamp, // a QDateTime with its offset from UTC
    };
    struct Field
    {
        QString name;
        FieldType type;
    };
    enum class Shape
    {
        Points,
        Lines,
    };
    struct Point
    {
        double latitude = 0;
        double longitude = 0;
    };

    GisWriter(GisFormat format, QString target);
    ~GisWriter();
    GisWriter(const GisWriter&) = delete;
    GisWriter& operator=(const GisWriter&) = delete;

    // A new layer; its index for the features. Fields a format cannot hold are left out.
    StoreValue<int> addLayer(const QString& name, Shape shape, const QList<Field>& fields);
    // One feature: values in the order of the layer's fields (a null QVariant: no value).
    StoreResult addPoint(int layer, const std::optional<Point>& at, const QList<QVariant>& values);
    StoreResult addLines(int layer, const QList<TrackLines::Part>& parts,
                         const QList<QVariant>& values);
    // Closes the files and gives them their names; the names written.
    StoreValue<QStringList> finish();

private:
    struct Layer;
    struct File;

    StoreValue<File*> fileFor(const QString& layerName);
    QString finalPathOf(const QString& layerName) const;
    StoreResult addFeature(int layer, class OGRGeometry* geometry, const QList<QVariant>& values);
    void discard();

    GisFormat m_format;
    QString m_target;
    std::vector<std::unique_ptr<File>> m_files;
    std::vector<std::unique_ptr<Layer>> m_layers;
    bool m_finished = false;
};
