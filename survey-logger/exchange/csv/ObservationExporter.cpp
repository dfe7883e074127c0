/*
 * Writes the three CSV files of an export. exportCSV picks the folder, takes three unused paths
 * sharing one time stamp from freeNames, and fills the settings, observations and log files in
 * that order through writeNewFile, which creates each file new and removes it if filling fails.
 * The settings come from AppSettings properties listed in exportedSettings; each table is streamed
 * by writeRows inside one read transaction, appendCsvLine turning each row into bytes. The first
 * failure is logged and returned, and the files after it are not written.
 */
#include "ObservationExporter.h"

#include "CsvFormat.h"
#include "store/AppIdentity.h"
#include "store/AppSettings.h"
#include "store/DiagnosticLog.h"
#include "store/NumberText.h"
#include "store/ObservationSchema.h"
#include "store/SqliteStatement.h"
#include "store/SqlTransaction.h"

#include <QDir>
#include <QFile>

namespace {

// One line of the settings file: its name and the AppSettings property read with property().
struct ExportedSetting
{
    const char* name;     // name in the settings file
    const char* property; // property of the settings
    // A raw value goes through rawText instead of CsvFormat::field, so it is never quoted.
    bool raw;             // written as its plain text, never quoted
};

// The settings file, in its order. The help-fields file, the map type and the buffer
// radii are not in it.
const QList<ExportedSetting>& exportedSettings()
{
    // Built once, on the first call; this order is the line order of the file.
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

QString rawText(const QVariant& value)
{
    // A bool is written as true or false; any other value is its toString() text, which is empty
    // for an invalid QVariant.
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.toString();
}

// Rows are written to the file in chunks of about this size.
constexpr qsizetype chunkBytes = 1 << 20;

// Builds the line as bytes straight from the statement's current row: null becomes the word null,
// a real its shortest number text, and every other kind its UTF-8 text, quoted by the CsvFormat
// rule.
void appendCsvLine(QByteArray& out, const SqliteStatement& row, int columns)
{
    for (int i = 0; i < columns; ++i) {
        if (i > 0) {
            out += ',';
        }
        switch (row.kind(i)) {
        case SqliteStatement::Kind::Null:
            out += "null";
            break;
        case SqliteStatement::Kind::Real:
            out += NumberText::shortest(row.real(i));
            break;
        default:
            CsvFormat::appendUtf8Field(out, row.utf8(i));
        }
    }
    out += '\n';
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
    QString text = QStringLiteral("setting,value\n");
    for (const ExportedSetting& setting : exportedSettings()) {
        const QVariant value = settings.property(setting.property);
        text += QString::fromLatin1(setting.name) + QLatin1Char(',') +
                (setting.raw ? rawText(value) : CsvFormat::field(value)) + QLatin1Char('\n');
    }
    return text;
}

StoreValue<QStringList> ObservationExporter::freeNames(const QString& folder) const
{
    // The stamp has the form yyyyMMdd_HHmmss, so two exports within one second share it.
    const QString stamp = m_now().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString version = AppIdentity::version();
    const QDir dir(folder);
    // A suffix is taken only when none of its three names exists, so the three files always share
    // it: .csv, then _2.csv and so on up to _999.csv, after which the export fails.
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

StoreResult ObservationExporter::writeNewFile(const QString& path, const FileFiller& fill) const
{
    QFile file(path);
    // NewOnly makes the open fail if the path exists, so a file that appeared after freeNames is
    // never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        return StoreResult::failure(QStringLiteral("cannot create ") + path + QStringLiteral(": ") +
                                    file.errorString());
    }
    // Flush and close are each checked; the first failure is kept, and the partly written file is
    // removed below.
    StoreResult filled = fill(file);
    const bool flushed = file.flush();
    if (filled.ok() && !flushed) {
        filled = StoreResult::failure(file.errorString());
    }
    file.close();
    if (filled.ok() && file.error() != QFileDevice::NoError) {
        filled = StoreResult::failure(file.errorString());
    }
    if (!filled.ok()) {
        file.remove();
        return StoreResult::failure(QStringLiteral("cannot write ") + path + QStringLiteral(": ") +
                                    filled.error());
    }
    return {};
}

StoreResult ObservationExporter::writeText(QFile& file, const QByteArray& bytes)
{
    // A short write counts as a failure.
    return file.write(bytes) == bytes.size() ? StoreResult()
                                             : StoreResult::failure(file.errorString());
}

StoreResult ObservationExporter::writeRows(QFile& file, const QByteArray& header,
                                           const QString& sql) const
{
    const StoreValue<QSqlDatabase> db = m_connection.open();
    if (!db.ok()) {
        return db.result();
    }
    // The chunk starts with the header, so the header and the first rows go out in one write.
    QByteArray chunk = header;
    StoreResult written;
    // One read transaction: the file holds the table as it was at one moment.
    const StoreResult read = SqlTransaction::read(db.value(), [&](QSqlDatabase& handle) {
        SqliteStatement select(SqliteStatement::handleOf(handle), sql);
        const int columns = select.columnCount();
        while (written.ok() && select.next()) {
            appendCsvLine(chunk, select, columns);
            // A chunk is written once it reaches about 1 MiB, so it can pass that size by one
            // line.
            if (chunk.size() >= chunkBytes) {
                written = writeText(file, chunk);
                chunk.clear();
            }
        }
        return select.error().isEmpty() ? StoreResult() : StoreResult::failure(select.error());
    });
    // The rest is written here; for an empty table this is the header alone.
    if (written.ok()) {
        written = writeText(file, chunk);
    }
    // A failed read wins over the write result, and writeNewFile then removes the file.
    return read.ok() ? written : read;
}

StoreResult ObservationExporter::writeObservations(QFile& file) const
{
    // Column names come from the column table, never from input.
    const QStringList columns = ObservationSchema::columnsInCsvOrder();
    // The header and the SELECT list both follow the schema's CSV order, so each value sits under
    // its own name.
    return writeRows(file, CsvFormat::rawLine(ObservationSchema::csvHeaders()).toUtf8(),
                     QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM observations"));
}

StoreResult ObservationExporter::writeLog(QFile& file) const
{
    return writeRows(file, "ts,level,message\n",
                     QStringLiteral("SELECT ts, level, message FROM log"));
}

StoreValue<QStringList> ObservationExporter::exportCSV(const QString& folder)
{
    // Logs the failure as ERROR and turns it into the return value.
    const auto failed = [this](const StoreResult& result) {
        m_log.logger(QStringLiteral("ERROR"),
                     QStringLiteral("error in exportCSV: ") + result.error());
        return StoreValue<QStringList>(result);
    };
    // An empty folder falls back to the settings; if that is empty too, the export fails. mkpath
    // also succeeds when the folder already exists.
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
    // The files are written in the order of names; on a failure the files written before it stay
    // on disk.
    StoreResult written = writeNewFile(names.at(0), [this](QFile& file) {
        return writeText(file, settingsText(m_settings).toUtf8());
    });
    if (!written.ok()) {
        return failed(written);
    }

    m_log.logger(QStringLiteral("DEBUG"),
                 QStringLiteral("writing observations to: ") + names.at(1));
    written = writeNewFile(names.at(1), [this](QFile& file) { return writeObservations(file); });
    if (!written.ok()) {
        return failed(written);
    }

    // Logged before the log is read: the log file ends with the export's own entries.
    m_log.logger(QStringLiteral("DEBUG"), QStringLiteral("writing log to: ") + names.at(2));
    written = writeNewFile(names.at(2), [this](QFile& file) { return writeLog(file); });
    if (!written.ok()) {
        return failed(written);
    }
    // The three paths: settings, observations, log.
    return paths;
}
