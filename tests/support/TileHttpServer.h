#pragma once

#include <functional>
#include <QHash>
#include <QStringList>
#include <QTcpServer>

// A small HTTP server on loopback for the tile tool's tests: answers GET requests for
// "/tile/{z}/{y}/{x}" with what a function gives for that tile (a PNG by default), and
// can fail chosen paths: 404, 500, an HTML page with status 200, or a transfer cut short.
// Records every path asked for and its User-Agent.
class TileHttpServer : public QObject
{
    Q_OBJECT

public:
    enum class Failure
    {
        None,
        NotFound,
        ServerError,
        HtmlPage,
        CutShort
    };
    using TileBody = std::function<QByteArray(int zoom, int column, int row)>;

    explicit TileHttpServer(QObject* parent = nullptr);

    bool listen();
    // "http://127.0.0.1:<port>/tile/{z}/{y}/{x}"
    QString urlTemplate() const;
    void setBody(TileBody body) { m_body = std::move(body); }
    void fail(const QString& path, Failure failure) { m_failures.insert(path, failure); }
    QStringList requestedPaths() const { return m_paths; }
    QList<QByteArray> userAgents() const { return m_userAgents; }
    void clearRequests();

    // A 256-pixel PNG whose colour depends on the tile.
    static QByteArray tilePng(int zoom, int column, int row);

private:
    void answer(class QTcpSocket* socket);

    QTcpServer m_server;
    TileBody m_body = &TileHttpServer::tilePng;
    QHash<QString, Failure> m_failures;
    QStringList m_paths;
    QList<QByteArray> m_userAgents;
};
