#pragma once

#include <QString>
#include <QTemporaryDir>

// A throw-away PostgreSQL 15 server with PostGIS, from Debian's packages, in a temporary
// folder: a Unix socket in that folder for the superuser "postgres" (no password), and
// 127.0.0.1 on a free port where the role "analyst" must give its password. Run as root
// (as CI runs the tests), the server runs as the system user postgres. Stopped with the
// object.
class PostgresServer
{
public:
    // What is missing to start one (empty when nothing is): the tests skip then.
    static QString missing();

    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Makes the cluster and the database "archive" (owned by analyst, PostGIS installed),
    // and starts the server. False with error set when it cannot.
    bool start(QString* error);
    void stop();

    // The superuser's connection string over the socket.
    QString conninfo() const;
    // analyst's over TCP on 127.0.0.1, without its password.
    QString analystConninfo() const;
    static QString analystPassword() { return QStringLiteral("right-password"); }
    int port() const { return m_port; }

    // Runs SQL through psql as a process on the database "archive" (or database);
    // returns its unaligned output without the trailing newline.
    QString psql(const QString& sql, const QString& database = QStringLiteral("archive")) const;

    // A port on 127.0.0.1 where nothing listens.
    static int freePort();

private:
    bool runAsServerUser(const QStringList& command, QString* error) const;
    QString dataFolder() const;

    QTemporaryDir m_folder;
    int m_port = 0;
    bool m_running = false;
};
