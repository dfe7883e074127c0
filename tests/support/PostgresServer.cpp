/*
 * Drives the PostgreSQL command line tools as child processes to build, start and stop a server in
 * a temporary folder. start runs initdb, appends settings and access rules, starts the server with
 * pg_ctl, then creates the role, database and PostGIS extension through psql. stop acts only after
 * start has marked the server running. Under root, the folder and server commands go to the system
 * user postgres.
 */
#include "PostgresServer.h"

#include <pwd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <unistd.h>

namespace {

const QString bin = QStringLiteral("/usr/lib/postgresql/15/bin/");
const QString postgisControl = QStringLiteral("/usr/share/postgresql/15/extension/postgis.control");

bool isRoot()
{
    return ::geteuid() == 0;
}

bool appendTo(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(text) == text.size();
}

} // namespace

QString PostgresServer::missing()
{
    // Checks in order and reports only the first thing missing, so a skip message names one item.
    for (const QString& program :
         {QStringLiteral("initdb"), QStringLiteral("pg_ctl"), QStringLiteral("psql")}) {
        if (!QFileInfo(bin + program).isExecutable()) {
            return bin + program;
        }
    }
    if (!QFileInfo::exists(postgisControl)) {
        return QStringLiteral("PostGIS (postgresql-15-postgis-3)");
    }
    if (isRoot() && !::getpwnam("postgres")) {
        return QStringLiteral("the system user postgres");
    }
    return {};
}

PostgresServer::~PostgresServer()
{
    stop();
}

int PostgresServer::freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString PostgresServer::dataFolder() const
{
    return m_folder.filePath(QStringLiteral("data"));
}

bool PostgresServer::runAsServerUser(const QStringList& command, QString* error) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(m_folder.path());
    // runuser -u postgres -- runs the command as that user, because initdb and pg_ctl refuse to
    // run as root.
    if (isRoot()) {
        process.start(
            QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
                command);
    } else {
        process.start(command.first(), command.mid(1));
    }
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = command.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

bool PostgresServer::start(QString* error)
{
    if (!m_folder.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    // initdb, run as postgres, must be able to create the data folder inside this one.
    if (isRoot()) {
        const passwd* server = ::getpwnam("postgres");
        if (::chown(QFile::encodeName(m_folder.path()).constData(), server->pw_uid,
                    server->pw_gid) != 0) {
            *error = QStringLiteral("cannot hand the folder to postgres");
            return false;
        }
    }
    if (!runAsServerUser({bin + QStringLiteral("initdb"), QStringLiteral("-D"), dataFolder(),
                          QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-A"),
                          QStringLiteral("trust"), QStringLiteral("-N"),
                          QStringLiteral("--locale=C.UTF-8")},
                         error)) {
        return false;
    }
    m_port = freePort();
    // Lines appended after initdb's defaults override them. The socket goes into the temporary
    // folder. fsync and the related options are off to speed up a throw-away server.
    const QByteArray settings = QStringLiteral("listen_addresses = '127.0.0.1'\nport = %1\n"
                                               "unix_socket_directories = '%2'\nfsync = off\n"
                                               "synchronous_commit = off\nfull_page_writes = off\n")
                                    .arg(m_port)
                                    .arg(m_folder.path())
                                    .toUtf8();
    const QByteArray access = "local all all trust\n"
                              "host all all 127.0.0.1/32 scram-sha-256\n";
    // pg_hba.conf is removed first so that the two lines appended below are its only rules: trust
    // over the socket and a password for TCP on 127.0.0.1.
    QFile::remove(dataFolder() + QStringLiteral("/pg_hba.conf"));
    if (!appendTo(dataFolder() + QStringLiteral("/postgresql.conf"), settings) ||
        !appendTo(dataFolder() + QStringLiteral("/pg_hba.conf"), access)) {
        *error = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    // Recreating the file left it owned by root, and the server must read it as postgres.
    if (isRoot()) {
        const passwd* server = ::getpwnam("postgres");
        ::chown(QFile::encodeName(dataFolder() + QStringLiteral("/pg_hba.conf")).constData(),
                server->pw_uid, server->pw_gid);
    }
    // -w waits until the server accepts connections, so psql can be used right after.
    if (!runAsServerUser({bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dataFolder(),
                          QStringLiteral("-l"), m_folder.filePath(QStringLiteral("server.log")),
                          QStringLiteral("-w"), QStringLiteral("start")},
                         error)) {
        return false;
    }
    m_running = true;
    // Run on the postgres database because archive does not exist yet. Failures here are only
    // warned about; the check below catches them.
    psql(QStringLiteral("CREATE ROLE analyst LOGIN PASSWORD '%1'").arg(analystPassword()),
         QStringLiteral("postgres"));
    psql(QStringLiteral("CREATE DATABASE archive OWNER analyst"), QStringLiteral("postgres"));
    psql(QStringLiteral("CREATE EXTENSION postgis"));
    // The count is the one check of the whole setup: it is "1" only when archive exists and
    // PostGIS got installed in it.
    if (psql(QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'postgis'")) !=
        QLatin1String("1")) {
        *error = QStringLiteral("the database archive was not made");
        return false;
    }
    return true;
}

void PostgresServer::stop()
{
    if (!m_running) {
        return;
    }
    QString ignored;
    // Immediate mode ends the server without a clean shutdown, and any failure is ignored.
    runAsServerUser({bin + QStringLiteral("pg_ctl"), QStringLiteral("-D"), dataFolder(),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                     QStringLiteral("stop")},
                    &ignored);
    m_running = false;
}

QString PostgresServer::conninfo() const
{
    // host is the absolute folder path, which libpq takes as the socket directory because it
    // starts with a slash.
    return QStringLiteral("host=%1 port=%2 dbname=archive user=postgres")
        .arg(m_folder.path())
        .arg(m_port);
}

QString PostgresServer::analystConninfo() const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=archive user=analyst").arg(m_port);
}

QString PostgresServer::psql(const QString& sql, const QString& database) const
{
    QProcess process;
    // -X skips the user's psqlrc, -A -t give bare unaligned rows without headers, and
    // ON_ERROR_STOP makes psql stop at the first error.
    process.start(bin + QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                   QStringLiteral("-t"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                   QStringLiteral("-h"), m_folder.path(), QStringLiteral("-p"),
                   QString::number(m_port), QStringLiteral("-U"), QStringLiteral("postgres"),
                   QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
    // Errors are only logged as warnings, so callers judge success by the returned output.
    process.waitForFinished(120000);
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (!errors.isEmpty()) {
        qWarning().noquote() << "psql:" << errors;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
