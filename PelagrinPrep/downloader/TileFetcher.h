#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

// Fetches one tile at a time: sends the request with the tool's User-Agent and waits for
// the answer in a local event loop, so the windows keep repainting meanwhile. A stalled
// transfer is given up after a time-out.
class TileFetcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int transferTimeoutMs = 30000;

    struct Result
    {
        bool ok = false;
        QByteArray body;
        QString error;
    };

    explicit TileFetcher(QObject* parent = nullptr);

    Result fetch(const QUrl& url);
    // Whether bytes are an image (PNG, JPEG, GIF or WebP), not an error page.
    static bool isImage(const QByteArray& body);

private:
    QNetworkAccessManager m_network;
};
