#include "EsasExporter.h"

#include "DatabaseConnection.h"
#include "StoredMoment.h"

#include <cmath>
#include <map>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

constexpr double earthRadiusKm = 6371.0088;

QString text(const QVariantMap& row, const char* column)
{
    QString value = row.value(QLatin1String(column)).toString();
    value.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return value.trimmed();
}

bool hasPosition(const QVariantMap& row)
{
    bool latOk = false;
    bool lonOk = false;
    const double lat = row.value("latitude_wgs84").toDouble(&latOk);
    const double lon = row.value("longitude_wgs84").toDouble(&lonOk);
    return latOk && lonOk && std::abs(lat) <= 90 && std::abs(lon) <= 180 &&
           !row.value("latitude_wgs84").isNull();
}

double kmBetween(const QVariantMap& a, const QVariantMap& b)
{
    const double toRad = M_PI / 180;
    const double lat1 = a.value("latitude_wgs84").toDouble() * toRad;
    const double lat2 = b.value("latitude_wgs84").toDouble() * toRad;
    const double dLat = lat2 - lat1;
    const double dLon =
        (b.value("longitude_wgs84").toDouble() - a.value("longitude_wgs84").toDouble()) * toRad;
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(lat1) * std::cos(lat2) * std::pow(std::sin(dLon / 2), 2);
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Codes of both behaviour fields found in a lookup, joined as ESAS joins them.
QString codesOf(const QHash<QString, QString>& lookup, const QVariantMap& row)
{
    QStringList codes;
    for (const char* column : {"behavior", "behavior_secondary"}) {
        const QString code = lookup.value(text(row, column));
        if (!code.isEmpty() && !codes.contains(code)) {
            codes << code;
        }
    }
    return codes.join('~');
}

int observersOf(const QVariantMap& row)
{
    return int(!text(row, "port_observer").isEmpty()) +
           int(!text(row, "starboard_observer").isEmpty());
}

} // namespace

// The rows of one bin: its effort fixes in time order and the observations it holds.
struct EsasExporter::Bin
{
    QString sampleKey;
    QDateTime start;
    QList<std::pair<QDateTime, QVariantMap>> fixes; // in time order
    QList<QVariantMap> observations;
    double distanceKm = 0;
    QString positionId;
};

struct EsasExporter::Sample
{
    QString id;
    QDate date;
    QString width;
    int observers = 0;
};

EsasExporter::EsasExporter(const EsasCampaign& campaign, const EsasLookups& lookups)
    : m_campaign(campaign), m_lookups(lookups)
{
}

QDateTime EsasExporter::utcOf(const QVariantMap& row)
{
    static const QRegularExpression zone(QStringLiteral("(Z|([+-])(\\d{2}):?(\\d{2}))$"));
    const QRegularExpressionMatch match = zone.match(text(row, "gps_time"));
    const QDate date = StoredMoment::dateOf(text(row, "date"));
    const QTime time = StoredMoment::timeOf(text(row, "time"));
    if (!match.hasMatch() || !date.isValid() || !time.isValid()) {
        return {};
    }
    int offset = 0;
    if (match.captured(1) != QLatin1String("Z")) {
        offset = (match.captured(3).toInt() * 3600 + match.captured(4).toInt() * 60) *
                 (match.captured(2) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offset);
}

QByteArray EsasExporter::write(const QList<QVariantMap>& rows, Summary* summary) const
{
    *summary = Summary();
    const qint64 binSeconds = qint64(m_campaign.binMinutes) * 60;
    // Bins by start and sample, so that they come out in time order.
    std::map<std::pair<QDateTime, QString>, Bin> bins;
    auto binOf = [&](const QVariantMap& row, const QDateTime& utc) -> Bin& {
        const QString sampleKey = utc.date().toString(Qt::ISODate) + "|" + text(row, "tx_width") +
                                  "|" + text(row, "transect");
        const qint64 second = utc.time().msecsSinceStartOfDay() / 1000;
        const QDateTime start(utc.date(), QTime(0, 0).addSecs(int(second - second % binSeconds)),
                              Qt::UTC);
        Bin& bin = bins[{start, sampleKey}];
        bin.sampleKey = sampleKey;
        bin.start = start;
        return bin;
    };

    QList<std::pair<QDateTime, QVariantMap>> effort;
    for (const QVariantMap& row : rows) {
        const QString type = text(row, "type");
        if (type != QLatin1String("GPS") && type != QLatin1String("USER")) {
            continue;
        }
        const QDateTime utc = utcOf(row);
        if (!utc.isValid()) {
            ++summary->withoutZone;
            continue;
        }
        const bool on = text(row, "on_off_transect") == QLatin1String("ON");
        if (type == QLatin1String("GPS")) {
            if (on && hasPosition(row)) {
                effort.append({utc, row});
            }
            continue;
        }
        if (!on) {
            ++summary->offTransect;
            continue;
        }
        const QString code = text(row, "species").toUpper();
        Tally& tally =
            m_lookups.species.contains(code) ? summary->bySpecies[code] : summary->unmapped[code];
        ++tally.records;
        tally.birds += std::max(0, row.value("count").toInt());
        if (m_lookups.species.contains(code)) {
            binOf(row, utc).observations.append(row);
        }
    }
    std::stable_sort(effort.begin(), effort.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 0; i < effort.size(); ++i) {
        Bin& bin = binOf(effort.at(i).second, effort.at(i).first);
        bin.fixes.append(effort.at(i));
        // The leg to the next fix counts in this bin when both lie in the same sample.
        if (i + 1 < effort.size()) {
            Bin& next = binOf(effort.at(i + 1).second, effort.at(i + 1).first);
            if (next.sampleKey == bin.sampleKey) {
                bin.distanceKm += kmBetween(effort.at(i).second, effort.at(i + 1).second);
            }
        }
    }

    QStringList lines;
    auto line = [&lines](const QStringList& values) { lines << values.join('\t'); };
    const EsasCampaign& c = m_campaign;
    line({"FI", c.dataRightsHolder, c.country});
    QDate first;
    QDate last;
    for (const auto& [key, bin] : bins) {
        first = first.isValid() ? std::min(first, bin.start.date()) : bin.start.date();
        last = last.isValid() ? std::max(last, bin.start.date()) : bin.start.date();
    }
    line({"EC", c.campaignId, c.dataAccess, first.toString(Qt::ISODate), last.toString(Qt::ISODate),
          c.notes});

    // Samples in the order their first bins come.
    QMap<QString, Sample> samples;
    QStringList sampleOrder;
    for (auto& [key, bin] : bins) {
        Sample& sample = samples[bin.sampleKey];
        if (sample.id.isEmpty()) {
            sample.id = QStringLiteral("S%1").arg(samples.size());
            sample.date = bin.start.date();
            sample.width = bin.sampleKey.section('|', 1, 1);
            sampleOrder << bin.sampleKey;
        }
        for (const auto& [when, row] : bin.fixes) {
            sample.observers = std::max(sample.observers, observersOf(row));
        }
        for (const QVariantMap& row : bin.observations) {
            sample.observers = std::max(sample.observers, observersOf(row));
        }
    }
    for (const QString& key : sampleOrder) {
        const Sample& s = samples.value(key);
        line({"ES", c.campaignId, s.id, s.date.toString(Qt::ISODate), c.platformCode, "30",
              c.platformSide, c.platformHeight, s.width, c.samplingMethod, QString(), c.targetTaxa,
              m_lookups.distanceBins, c.useOfBinoculars,
              s.observers > 0 ? QString::number(s.observers) : QString(), QString()});
    }
    summary->samples = int(sampleOrder.size());

    QHash<QString, QString> groups;
    int positionNumber = 0;
    int observationNumber = 0;
    QStringList observationLines;
    for (auto& [key, bin] : bins) {
        bin.positionId = QStringLiteral("P%1").arg(++positionNumber);
        const QVariantMap& at =
            bin.fixes.isEmpty() ? bin.observations.first() : bin.fixes.first().second;
        // The track at the bin's middle, between the fixes around it.
        const QDateTime middle = bin.start.addSecs(binSeconds / 2);
        double lat = at.value("latitude_wgs84").toDouble();
        double lon = at.value("longitude_wgs84").toDouble();
        for (qsizetype i = 0; i < bin.fixes.size(); ++i) {
            const auto& [when, fix] = bin.fixes.at(i);
            if (when > middle) {
                if (i > 0) {
                    const auto& [before, previous] = bin.fixes.at(i - 1);
                    const double f = double(before.secsTo(middle)) / double(before.secsTo(when));
                    const double lat0 = previous.value("latitude_wgs84").toDouble();
                    const double lon0 = previous.value("longitude_wgs84").toDouble();
                    lat = lat0 + f * (fix.value("latitude_wgs84").toDouble() - lat0);
                    lon = lon0 + f * (fix.value("longitude_wgs84").toDouble() - lon0);
                }
                break;
            }
            lat = fix.value("latitude_wgs84").toDouble();
            lon = fix.value("longitude_wgs84").toDouble();
        }
        const double widthKm = text(at, "tx_width").toDouble() / 1000;
        const QString beaufort = text(at, "beaufort");
        line({"EP", samples.value(bin.sampleKey).id, bin.positionId,
              bin.start.time().toString(QStringLiteral("HH:mm:ss")), number(lat, 6), number(lon, 6),
              number(bin.distanceKm, 3), number(bin.distanceKm * widthKm, 3), beaufort, QString(),
              QString(), QString(), QString(), QString(), QString(),
              c.conditionsOf(text(at, "port_condition"), text(at, "starboard_condition"))});
        ++summary->positions;
        for (const QVariantMap& row : bin.observations) {
            const QString species = m_lookups.species.value(text(row, "species").toUpper());
            const bool aphia = species.startsWith(QLatin1String("ERID:"));
            const QString flock = text(row, "flock_id");
            if (!flock.isEmpty() && !groups.contains(flock)) {
                groups.insert(flock, QStringLiteral("G%1").arg(groups.size() + 1));
            }
            const QString bin_ = text(row, "bin");
            const bool flying = m_lookups.flying.contains(text(row, "behavior"));
            QString notes = text(row, "comments");
            notes.truncate(300);
            observationLines << QStringList{"EO",
                                            bin.positionId,
                                            QStringLiteral("O%1").arg(++observationNumber),
                                            groups.value(flock),
                                            m_lookups.binsInsideStrip.contains(bin_) ? "TRUE"
                                                                                     : "FALSE",
                                            aphia ? "ERID" : "ESAS",
                                            aphia ? species.mid(5) : species,
                                            text(row, "count"),
                                            flying ? QStringLiteral("F")
                                                   : m_lookups.bins.value(bin_),
                                            m_lookups.age.value(text(row, "age")),
                                            QString(),
                                            m_lookups.plumage.value(text(row, "plumage")),
                                            m_lookups.sex.value(text(row, "sex")),
                                            QString(),
                                            QString(),
                                            codesOf(m_lookups.association, row),
                                            codesOf(m_lookups.behaviour, row),
                                            notes}
                                    .join('\t');
            ++summary->observations;
        }
    }
    lines << observationLines;
    const QByteArray file = (lines.join('\n') + '\n').toUtf8();
    summary->problems = EsasFileCheck().check(file);
    return file;
}

StoreValue<QList<QVariantMap>> EsasExporter::readRows(const DatabaseConnection& connection)
{
    const StoreValue<QSqlDatabase> db = connection.open();
    if (!db.ok()) {
        return db.result();
    }
    QSqlQuery query(db.value());
    if (!query.exec(QStringLiteral(
            "SELECT type, date, time, gps_time, on_off_transect, transect, tx_width, "
            "port_observer, starboard_observer, port_condition, starboard_condition, beaufort, "
            "latitude_wgs84, longitude_wgs84, species, count, bin, behavior, "
            "behavior_secondary, age, sex, plumage, flock_id, comments FROM observations "
            "ORDER BY date, time, type"))) {
        return StoreResult::failure(query.lastError().text());
    }
    const QSqlRecord record = query.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
    }
    QList<QVariantMap> rows;
    while (query.next()) {
        QVariantMap row;
        // Empty values are left out: a row reads them as empty all the same.
        for (int i = 0; i < names.size(); ++i) {
            const QVariant value = query.value(i);
            if (!value.isNull() &&
                !(value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
                row.insert(names.at(i), value);
            }
        }
        rows << row;
    }
    return rows;
}

QString EsasExporter::describe(const Summary& summary, const QString& file)
{
    QString text;
    QTextStream out(&text);
    out << "samples " << summary.samples << ", positions " << summary.positions << ", observations "
        << summary.observations << " -> " << file << "\n";
    auto tallies = [&out](const QString& title, const QMap<QString, Tally>& byCode) {
        out << title << ":";
        for (auto it = byCode.begin(); it != byCode.end(); ++it) {
            out << " " << (it.key().isEmpty() ? QStringLiteral("(none)") : it.key()) << " "
                << it.value().birds << " (" << it.value().records << ")";
        }
        out << "\n";
    };
    tallies(QStringLiteral("birds (records) by species"), summary.bySpecies);
    tallies(QStringLiteral("left out, no ESAS code"), summary.unmapped);
    out << "left out: " << summary.offTransect << " observations off transect, "
        << summary.withoutZone << " rows without a zone offset in gps_time\n";
    return text;
}
