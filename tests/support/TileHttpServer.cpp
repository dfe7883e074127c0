/*
 * Serves tiles on loopback. It gathers each socket's bytes until a full header block has arrived,
 * then reads only the request line and the User-Agent headers. It records both and writes one
 * response, which is a failure when one was set for that exact path. Connections are kept alive
 * for later requests, and each socket deletes itself when it disconnects.
 */
#include "TileHttpServer.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTcpSocket>

TileHttpServer::TileHttpServer(QObject* parent) : QObject(parent)
{
    // One signal can stand for several connections, so every pending one is taken.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool TileHttpServer::listen()
{
    // No port is given, so the system picks a free one, and urlTemplate reads it back.
    return m_server.listen(QHostAddress::LocalHost);
}

QString TileHttpServer::urlTemplate() const
{
    return QStringLiteral("http://127.0.0.1:%1/tile/{z}/{y}/{x}").arg(m_server.serverPort());
}

void TileHttpServer::clearRequests()
{
    m_paths.clear();
    m_userAgents.clear();
}

QByteArray TileHttpServer::tilePng(int zoom, int column, int row)
{
    QImage image(256, 256, QImage::Format_RGB32);
    // Each channel wraps modulo 256: zoom 3, column 40, row 20 gives (120, 24, 4).
    image.fill(QColor((zoom * 40) % 256, (column * 7) % 256, (row * 13) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void TileHttpServer::answer(QTcpSocket* socket)
{
    // A request may arrive in pieces, so the bytes so far are kept on the socket as a dynamic
    // property between readyRead signals.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n")) {
        return; // the headers are not complete yet
    }
    // The property is emptied before answering, so the next request on the same keep-alive
    // connection starts from nothing.
    socket->setProperty("request", QByteArray());
    const QList<QByteArray> lines = request.split('\n');
    // The second space-separated field of the request line is the path: "GET /tile/3/20/40
    // HTTP/1.1" gives "/tile/3/20/40".
    const QString path = QString::fromLatin1(lines.first().split(' ').value(1));
    m_paths << path;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("user-agent:")) {
            // 11 is the length of "user-agent:", and the header name matches in any letter case.
            m_userAgents << line.mid(11).trimmed();
        }
    }
    const QStringList parts = path.split('/'); // "", "tile", z, y, x
    const Failure failure = m_failures.value(path, Failure::None);
    QByteArray body;
    QByteArray status = "200 OK";
    QByteArray type = "image/png";
    // A path that does not split into exactly five parts gets a 404, whatever failure is set for
    // it.
    if (parts.size() != 5 || failure == Failure::NotFound) {
        status = "404 Not Found";
        type = "text/plain";
        body = "no such tile";
    } else if (failure == Failure::ServerError) {
        status = "500 Internal Server Error";
        type = "text/plain";
        body = "the tile service is failing";
    } else if (failure == Failure::HtmlPage) {
        // HtmlPage keeps status 200, so only the content type shows that no tile came.
        type = "text/html";
        body = "<html><body>Service busy</body></html>";
    } else {
        // The URL puts y before x, so part 4 gives the column and part 3 the row: "/tile/3/20/40"
        // asks for zoom 3, column 40, row 20.
        body = m_body(parts.at(2).toInt(), parts.at(4).toInt(), parts.at(3).toInt());
    }
    const QByteArray headers = "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
                               "\r\nContent-Length: " + QByteArray::number(body.size()) +
                               "\r\nConnection: keep-alive\r\n\r\n";
    // Content-Length still states the full size, so the client receives fewer bytes than the
    // header announced.
    if (failure == Failure::CutShort) {
        // Half the tile, then the connection drops.
        socket->write(headers + body.left(body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    socket->write(headers + body);
}
