/*
 * Reads the bounds of the data checks from a JSON file or text. It starts from the built-in values
 * and overwrites only the members that are present. A missing file gives the built-ins; an
 * unreadable file, a document that is not an object, or an unacceptable member gives no bounds,
 * with the reason in error. fromFile hands the bytes to fromJson and puts the path before its
 * reason.
 */
#include "DataCheckBounds.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A positive number member, when given.
bool takePositive(const QJsonObject& object, const char* name, double* value, QString* error)
{
    const QJsonValue member = object.value(QLatin1String(name));
    if (member.isUndefined()) {
        return true;
    }
    // isDouble holds for any JSON number, so 0, negatives and quoted numbers such as "5" are
    // refused; on refusal the member keeps its built-in value.
    if (!member.isDouble() || member.toDouble() <= 0) {
        *error = QStringLiteral("%1 must be a positive number").arg(QLatin1String(name));
        return false;
    }
    *value = member.toDouble();
    return true;
}

} // namespace

std::optional<DataCheckBounds> DataCheckBounds::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.exists()) {
        return DataCheckBounds();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The reason fromJson wrote is kept, with the path put before it, e.g. "dataChecks.json:
    // jumpKnots must be a positive number".
    std::optional<DataCheckBounds> bounds = fromJson(file.readAll(), error);
    if (!bounds) {
        *error = path + QStringLiteral(": ") + *error;
    }
    return bounds;
}

std::optional<DataCheckBounds> DataCheckBounds::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (!document.isObject()) {
        *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                         : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    DataCheckBounds bounds;
    // gapSeconds is whole seconds, so it is read through a double and cut down afterwards: 90.7
    // becomes 90.
    double gap = double(bounds.gapSeconds);
    // The chain stops at the first member that fails, so error names only that one and the later
    // members are not looked at.
    if (!takePositive(object, "sightingFromTrackKm", &bounds.sightingFromTrackKm, error) ||
        !takePositive(object, "jumpKnots", &bounds.jumpKnots, error) ||
        !takePositive(object, "gapSeconds", &gap, error)) {
        return std::nullopt;
    }
    bounds.gapSeconds = qint64(gap);
    const QJsonValue bins = object.value(QLatin1String("binOuterMetres"));
    if (!bins.isUndefined()) {
        if (!bins.isObject()) {
            *error = QStringLiteral("binOuterMetres must map each bin to its outer edge in metres");
            return std::nullopt;
        }
        // A given map replaces the built-in bins rather than merging with them: {"5": 400} leaves
        // bin 5 alone, and bins 1 to 4 are then unknown to checkBin.
        bounds.binOuterMetres.clear();
        const QJsonObject edges = bins.toObject();
        for (auto it = edges.begin(); it != edges.end(); ++it) {
            if (!it.value().isDouble() || it.value().toDouble() <= 0) {
                *error = QStringLiteral("binOuterMetres: bin \"%1\" needs a positive number")
                             .arg(it.key());
                return std::nullopt;
            }
            bounds.binOuterMetres.insert(it.key(), it.value().toInt());
        }
    }
    return bounds;
}
