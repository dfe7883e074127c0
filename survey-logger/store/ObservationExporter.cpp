/*
 * Writes an export of three CSV files (settings, observations and log) into a folder, named after
 * the app version and a timestamp from a clock that can be replaced. exportCSV first finds a set
 * of names where none of the three exists yet, then writes the files in that order, stopping at
 * the first failure, which it logs at ERROR and returns; files already written stay on disk.
 * Settings come from AppSettings properties listed in a fixed table; the two data files come from
 * selects run through SqlTransaction. Files are created only when new, and a partly written file
 * is removed.
 */
#include "ObservationExporter.h"

#include "AppIdentity.h"
#include "AppSettings.h"
#include "CsvFormat.h"
#include "DiagnosticLog.h"
#include "ObservationSchema.h"
#include "SqlTransaction.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

// One line of the settings file: the key written, the AppSettings property read, and whether the
// value skips CSV quoting.
struct ExportedSetting
{
    const char* name;     // name in the settings file
    const char* property; // property of the settings
    bool raw;             // written as its plain text, never quoted
};

// The settings file, in its order. The help-fields file, the map type and the buffer
// radii are not in it.
const QList<ExportedSetting>& exportedSettings()
{
    // Built once on first use; its order is the line order of the settings file.
    static const QList<ExportedSetting> list = {
        {"hot_keys_file", "shortcutsFilename", false},
        {"user_lists_file", "userListsFilename", false},
        {"optional_fields_file", "optionalFieldsFilename", false},
        {"species_code_map_file", "speciesCodeMapFilename", false},
        {"species_list_file", "speciesValidationListFilename", false},
        {"tile_package_path", "tilePackageFilename", false},
        {"tile_folder_path", "tileFolderName", false},
        {"timer_soundfile_path", "timerSoundFilename", false},
        {"geojson_path", "geoJSONFilename", false},
        {"export_directory", "exportDirName", false},
        {"track_log_interval", "trackLogInterval", true},
        {"start_timer_seconds", "startTimerSeconds", true},
        {"play_timer_sound", "playTimerSound", true},
        {"draw_map_track", "drawMapTrack", true},
        {"selected_serial_port", "selectedSerialPort", false},
        {"ipv4", "ipv4", true},
        {"tcp_selected", "tcpSelected", true},
        {"udp_selected", "udpSelected", true},
        {"ip_port", "ipPort", true},
        {"max_marker_size", "maxMarkerSize", true},
    };
    return list;
}

// Booleans are written as lowercase true or false; anything else uses QVariant's text form.
QString rawText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.toString();
}

// The rows of a select, each as one CSV line, after the header.
StoreValue<QString> selectAsCsv(QSqlDatabase db, const QString& header, const QString& sql,
                                int columns)
{
    // Starts with the header and appends one CSV line per row; values are read by position, so
    // columns must equal the number of selected fields.
    QString text = header;
    const StoreResult result = SqlTransaction::run(db, [&](QSqlDatabase& handle) {
        QSqlQuery query(handle);
        // Forward-only, since each row is read once and never revisited.
        query.setForwardOnly(true);
        const StoreResult selected = SqlTransaction::exec(query, sql, {});
        QVariantList values;
        values.reserve(columns);
        while (selected.ok() && query.next()) {
            values.clear();
            for (int i = 0; i < columns; ++i) {
                values << query.value(i);
            }
            text += CsvFormat::line(values);
        }
        return selected;
    });
    // On failure the partial text is dropped and only the failure is returned.
    return result.ok() ? StoreValue<QString>(text) : StoreValue<QString>(result);
}

} // namespace

ObservationExporter::ObservationExporter(const DatabaseConnection& connection, DiagnosticLog& log,
                                         const AppSettings& settings)
    : m_connection(connection), m_log(log), m_settings(settings),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

void ObservationExporter::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

QString ObservationExporter::settingsText(const AppSettings& settings)
{
    // Each line is key, comma, value: trackLogInterval 5 becomes "track_log_interval,5", and
    // drawMapTrack true becomes "draw_map_track,true".
    QString text = QStringLiteral("setting,value\n");
    for (const ExportedSetting& setting : exportedSettings()) {
        const QVariant value = settings.property(setting.property);
        text += QString::fromLatin1(setting.name) + QLatin1Char(',') +
                (setting.raw ? rawText(value) : CsvFormat::field(value)) + QLatin1Char('\n');
    }
    return text;
}

// Names follow kind_vVERSION_STAMP.csv; if any of the three exists, suffixes _2, _3 and on up to
// _999 are tried. All three must be free at once, so a set always shares one suffix.
StoreValue<QStringList> ObservationExporter::freeNames(const QString& folder) const
{
    // One timestamp for every attempt, so all candidates differ only by suffix.
    const QString stamp = m_now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString version = AppIdentity::version();
    const QDir dir(folder);
    for (int n = 1; n < 1000; ++n) {
        const QString suffix = n == 1 ? QStringLiteral(".csv") : QStringLiteral("_%1.csv").arg(n);
        QStringList paths;
        for (const char* kind : {"settings", "observations", "log"}) {
            paths << dir.filePath(QString::fromLatin1(kind) + QStringLiteral("_v") + version +
                                  QLatin1Char('_') + stamp + suffix);
        }
        if (!QFile::exists(paths.at(0)) && !QFile::exists(paths.at(1)) &&
            !QFile::exists(paths.at(2))) {
            return paths;
        }
    }
    return StoreResult::failure(QStringLiteral("no free file name in ") + folder);
}

StoreResult ObservationExporter::writeNewFile(const QString& path, const QString& text) const
{
    QFile file(path);
    // NewOnly makes opening fail when the path already exists, so no file is ever overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return StoreResult::failure(QStringLiteral("cannot create ") + path + QStringLiteral(": ") +
                                    file.errorString());
    }
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    // The error text is taken before close, while it still describes the write or flush.
    const QString problem = file.errorString();
    file.close();
    // Checking the error after close also catches a failure reported on close; any failure removes
    // the file.
    if (!written || file.error() != QFileDevice::NoError) {
        file.remove();
        return StoreResult::failure(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                                    problem);
    }
    return {};
}

StoreValue<QString> ObservationExporter::observationsText() const
{
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        return db.result();
    }
    // Column names come from the column table, never from input.
    const QStringList columns = ObservationSchema::columnsInCsvOrder();
    return selectAsCsv(db.value(), CsvFormat::rawLine(ObservationSchema::csvHeaders()),
                       QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM observations"),
                       static_cast<int>(columns.size()));
}

StoreValue<QString> ObservationExporter::logText() const
{
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        return db.result();
    }
    return selectAsCsv(db.value(), QStringLiteral("ts,level,message\n"),
                       QStringLiteral("SELECT ts, level, message FROM log"), 3);
}

StoreValue<QStringList> ObservationExporter::exportCSV(const QString& folder)
{
    const auto failed = [this](const StoreResult& result) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in exportCSV: ") + result.error());
        return StoreValue<QStringList>(result);
    };
    // An empty folder argument means the configured export folder; when that is empty too, the
    // export fails below.
    const QString target = folder.isEmpty() ? m_settings.exportDirName() : folder;
    // A first export makes the export folder.
    if (target.isEmpty() || !QDir().mkpath(target)) {
        return failed(
            StoreResult::failure(QStringLiteral("cannot create the export folder ") + target));
    }
    const StoreValue<QStringList> paths = freeNames(target);
    if (!paths.ok()) {
        return failed(paths.result());
    }
    const QStringList& names = paths.value();

    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("writing settings to: ") + names.at(0));
    StoreResult written = writeNewFile(names.at(0), settingsText(m_settings));
    if (!written.ok()) {
        return failed(written);
    }

    m_log.logger(QStringLiteral("DEBUG"),
                 QStringLiteral("writing observations to: ") + names.at(1));
    const StoreValue<QString> observations = observationsText();
    // A failed select skips writing, and its failure is treated like a failed write.
    written =
        observations.ok() ? writeNewFile(names.at(1), observations.value()) : observations.result();
    if (!written.ok()) {
        return failed(written);
    }

    // Logged before the log is read: the log file ends with the export's own entries.
    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("writing log to: ") + names.at(2));
    const StoreValue<QString> log = logText();
    written = log.ok() ? writeNewFile(names.at(2), log.value()) : log.result();
    if (!written.ok()) {
        return failed(written);
    }
    // The three paths in file order: settings, observations, log.
    return paths;
}
