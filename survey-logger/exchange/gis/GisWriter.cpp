/*
 * Wraps GDAL datasets for the export. addLayer finds or opens the file for a layer: one shared
 * file, or a new one per layer when the format holds one layer a file. It then creates the layer
 * in EPSG:4326 and maps the caller's fields to OGR's field indices. addPoint and addLines build
 * geometries, and addFeature fills the fields in the caller's order. Files are written under a
 * random partial name, inside a transaction where the driver offers one. finish commits, closes
 * and renames them all; a failure, or destruction before finish, removes every partial file.
 */
#include "GisWriter.h"

#include <cpl_error.h>
#include <gdal_priv.h>
#include <mutex>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

struct GisWriter::File
{
    // finalPath is the name the file gets at finish; partialPath is where GDAL writes until then.
    QString finalPath;
    QString partialPath;
    GDALDataset* dataset = nullptr;
    bool inTransaction = false;
};

struct GisWriter::Layer
{
    OGRLayer* layer = nullptr;
    // There is one entry per field the caller gave, matched by position with types.
    QList<int> fieldIndex; // OGR's index of each field given; -1: left out
    QList<FieldType> types;
};

namespace {

void registerDrivers()
{
    // GDAL's drivers are registered once per process, however many writers are made.
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

QString lastGdalError(const QString& fallback)
{
    // Callers reset the error state first, so the message belongs to the call that just failed; an
    // empty message gives the fallback.
    const QString message = QString::fromUtf8(CPLGetLastErrorMsg()).trimmed();
    return message.isEmpty() ? fallback : message;
}

OGRFieldType ogrTypeOf(GisWriter::FieldType type)
{
    switch (type) {
    case GisWriter::FieldType::Integer:
        // Whole numbers use 64-bit fields so any qint64 fits.
        return OFTInteger64;
    case GisWriter::FieldType::Real:
        return OFTReal;
    case GisWriter::FieldType::Text:
        return OFTString;
    case GisWriter::FieldType::Date:
        return OFTDate;
    case GisWriter::FieldType::Time:
        return OFTTime;
    case GisWriter::FieldType::Timestamp:
        return OFTDateTime;
    }
    return OFTString;
}

// OGR's time zone flag: 100 for UTC, one step for every 15 minutes east of it.
int zoneFlagOf(const QDateTime& moment)
{
    // Integer division in steps of 15 minutes: +02:00 is 7200/900 = 8, giving 108; −05:00 is −20,
    // giving 80; +05:45 gives 123.
    return 100 + moment.offsetFromUtc() / 900;
}

void setValue(OGRFeature& feature, int index, GisWriter::FieldType type, const QVariant& value)
{
    // A field the layer could not create (-1) or a null value leaves the field unset.
    if (index < 0 || value.isNull()) {
        return;
    }
    switch (type) {
    case GisWriter::FieldType::Integer:
        feature.SetField(index, static_cast<GIntBig>(value.toLongLong()));
        return;
    case GisWriter::FieldType::Real:
        feature.SetField(index, value.toDouble());
        return;
    case GisWriter::FieldType::Text:
        feature.SetField(index, value.toString().toUtf8().constData());
        return;
    case GisWriter::FieldType::Date: {
        const QDate day = value.toDate();
        // A date-only field gets zero time parts and zone flag 0. Time and timestamp fields keep
        // whole seconds only.
        feature.SetField(index, day.year(), day.month(), day.day(), 0, 0, 0.0f, 0);
        return;
    }
    case GisWriter::FieldType::Time: {
        const QTime clock = value.toTime();
        feature.SetField(index, 0, 0, 0, clock.hour(), clock.minute(), float(clock.second()), 0);
        return;
    }
    case GisWriter::FieldType::Timestamp: {
        const QDateTime moment = value.toDateTime();
        const QDate day = moment.date();
        const QTime clock = moment.time();
        feature.SetField(index, day.year(), day.month(), day.day(), clock.hour(), clock.minute(),
                         float(clock.second()), zoneFlagOf(moment));
        return;
    }
    }
}

} // namespace

GisWriter::GisWriter(GisFormat format, QString target)
    : m_format(format), m_target(std::move(target))
{
    registerDrivers();
    // GDAL's messages become the export's own error lines, not text on the terminal.
    CPLPushErrorHandler(CPLQuietErrorHandler);
}

GisWriter::~GisWriter()
{
    // A writer dropped without finish removes its partial files.
    if (!m_finished) {
        discard();
    }
    CPLPopErrorHandler();
}

QString GisWriter::finalPathOf(const QString& layerName) const
{
    // The first file takes the target path. Later files, which occur only for one-layer-a-file
    // formats, are named after their layer: survey.geojson with the layer track gives
    // survey_track.geojson in the same folder.
    if (m_files.empty()) {
        return m_target;
    }
    const QFileInfo target(m_target);
    return target.dir().filePath(target.completeBaseName() + QLatin1Char('_') + layerName +
                                 QLatin1Char('.') + m_format.extension());
}

StoreValue<GisWriter::File*> GisWriter::fileFor(const QString& layerName)
{
    // Formats that hold many layers put every layer into the first file.
    if (!m_files.empty() && !m_format.oneLayerAFile()) {
        return m_files.front().get();
    }
    auto file = std::make_unique<File>();
    file->finalPath = finalPathOf(layerName);
    if (QFileInfo::exists(file->finalPath)) {
        return StoreResult::failure(file->finalPath +
                                    QStringLiteral(" exists; it is not overwritten"));
    }
    const QFileInfo target(file->finalPath);
    // The partial name is base.writing-<eight hex digits>.ext, for example
    // survey.writing-0000002a.gpkg. It sits in the target's folder, so the rename at finish stays
    // within one folder.
    file->partialPath = target.dir().filePath(
        target.completeBaseName() +
        QStringLiteral(".writing-%1.")
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')) +
        m_format.extension());
    GDALDriver* driver =
        GetGDALDriverManager()->GetDriverByName(m_format.driver().toLatin1().constData());
    if (!driver) {
        return StoreResult::failure(QStringLiteral("GDAL has no ") + m_format.driver() +
                                    QStringLiteral(" driver"));
    }
    // The reset makes lastGdalError report this call's error rather than an older one.
    CPLErrorReset();
    file->dataset =
        driver->Create(file->partialPath.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!file->dataset) {
        return StoreResult::failure(QStringLiteral("cannot write ") + file->finalPath +
                                    QStringLiteral(": ") +
                                    lastGdalError(QStringLiteral("the driver refused it")));
    }
    // Without the capability, or if starting fails, features are written without a transaction.
    if (file->dataset->TestCapability(ODsCTransactions) &&
        file->dataset->StartTransaction() == OGRERR_NONE) {
        file->inTransaction = true;
    }
    m_files.push_back(std::move(file));
    return m_files.back().get();
}

StoreValue<int> GisWriter::addLayer(const QString& name, Shape shape, const QList<Field>& fields)
{
    // A file failure passes through unchanged, and no layer index is used up.
    const StoreValue<File*> file = fileFor(name);
    if (!file.ok()) {
        return file.result();
    }
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // Traditional GIS order keeps coordinates as longitude then latitude, the order the points
    // below are built in.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    CPLErrorReset();
    OGRLayer* layer = file.value()->dataset->CreateLayer(
        name.toUtf8().constData(), &wgs84, shape == Shape::Points ? wkbPoint : wkbMultiLineString,
        nullptr);
    if (!layer) {
        return StoreResult::failure(QStringLiteral("cannot make the layer ") + name +
                                    QStringLiteral(": ") +
                                    lastGdalError(QStringLiteral("refused")));
    }
    auto added = std::make_unique<Layer>();
    added->layer = layer;
    for (const Field& field : fields) {
        const QByteArray fieldName = field.name.toUtf8();
        // A name the layer already has is reused. A field the driver refuses to create keeps -1,
        // and its values are skipped.
        int index = layer->GetLayerDefn()->GetFieldIndex(fieldName.constData());
        if (index < 0) {
            OGRFieldDefn definition(fieldName.constData(), ogrTypeOf(field.type));
            if (layer->CreateField(&definition) == OGRERR_NONE) {
                index = layer->GetLayerDefn()->GetFieldIndex(fieldName.constData());
            }
        }
        added->fieldIndex << index;
        added->types << field.type;
    }
    m_layers.push_back(std::move(added));
    // The index counts layers across all files, in the order they were added.
    return int(m_layers.size()) - 1;
}

StoreResult GisWriter::addFeature(int layer, OGRGeometry* geometry, const QList<QVariant>& values)
{
    // at() throws for an index that addLayer never gave.
    const Layer& target = *m_layers.at(std::size_t(layer));
    OGRFeature feature(target.layer->GetLayerDefn());
    if (geometry) {
        // The feature takes ownership of the geometry. With none, the feature is written without a
        // geometry.
        feature.SetGeometryDirectly(geometry);
    }
    // Values beyond the layer's fields are ignored, and fields with no value given stay unset.
    for (qsizetype i = 0; i < values.size() && i < target.fieldIndex.size(); ++i) {
        setValue(feature, target.fieldIndex.at(i), target.types.at(i), values.at(i));
    }
    CPLErrorReset();
    if (target.layer->CreateFeature(&feature) != OGRERR_NONE) {
        return StoreResult::failure(QStringLiteral("cannot write a feature of ") +
                                    QString::fromUtf8(target.layer->GetName()) +
                                    QStringLiteral(": ") +
                                    lastGdalError(QStringLiteral("refused")));
    }
    return StoreResult();
}

StoreResult GisWriter::addPoint(int layer, const std::optional<Point>& at,
                                const QList<QVariant>& values)
{
    // OGRPoint takes x then y, that is, longitude then latitude.
    return addFeature(layer, at ? new OGRPoint(at->longitude, at->latitude) : nullptr, values);
}

StoreResult GisWriter::addLines(int layer, const QList<TrackLines::Part>& parts,
                                const QList<QVariant>& values)
{
    // Each part becomes one line string inside the multi-line, which passes to the feature along
    // with its parts.
    auto* lines = new OGRMultiLineString();
    for (const TrackLines::Part& part : parts) {
        auto* line = new OGRLineString();
        for (const TrackLines::Vertex& vertex : part) {
            line->addPoint(vertex.longitude, vertex.latitude);
        }
        lines->addGeometryDirectly(line);
    }
    return addFeature(layer, lines, values);
}

StoreValue<QStringList> GisWriter::finish()
{
    QString failure;
    // Every file is committed and closed even after an earlier failure; only the first failure's
    // message is kept.
    for (const std::unique_ptr<File>& file : m_files) {
        CPLErrorReset();
        if (file->inTransaction && file->dataset->CommitTransaction() != OGRERR_NONE &&
            failure.isEmpty()) {
            failure = QStringLiteral("cannot finish ") + file->finalPath + QStringLiteral(": ") +
                      lastGdalError(QStringLiteral("the commit failed"));
        }
        file->inTransaction = false;
        CPLErrorReset();
        GDALClose(file->dataset);
        file->dataset = nullptr;
        // Closing reports through GDAL's error state, so an error of CE_Failure or worse after the
        // reset means the close failed.
        if (CPLGetLastErrorType() >= CE_Failure && failure.isEmpty()) {
            failure = QStringLiteral("cannot finish ") + file->finalPath + QStringLiteral(": ") +
                      lastGdalError(QStringLiteral("closing it failed"));
        }
    }
    if (!failure.isEmpty()) {
        // The datasets are already closed here, so discard only removes the partial files.
        discard();
        m_finished = true;
        return StoreResult::failure(failure);
    }
    QStringList written;
    for (const std::unique_ptr<File>& file : m_files) {
        // rename() never replaces a file: one that appeared meanwhile is kept.
        if (!QFile::rename(file->partialPath, file->finalPath)) {
            // Files already renamed in this loop are removed too, so a failed rename leaves no
            // complete set behind.
            for (const QString& done : written) {
                QFile::remove(done);
            }
            discard();
            m_finished = true;
            return StoreResult::failure(QStringLiteral("cannot name the file ") + file->finalPath);
        }
        written << file->finalPath;
    }
    // Marking the writer finished keeps the destructor from calling discard.
    m_finished = true;
    return written;
}

void GisWriter::discard()
{
    for (const std::unique_ptr<File>& file : m_files) {
        if (file->dataset) {
            if (file->inTransaction) {
                // An open transaction is rolled back before the close. The partial file is removed
                // whether or not its dataset was still open.
                file->dataset->RollbackTransaction();
            }
            GDALClose(file->dataset);
            file->dataset = nullptr;
        }
        QFile::remove(file->partialPath);
    }
}
