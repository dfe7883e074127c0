/*
 * Fetches a tile synchronously by running a local event loop until the reply finishes, and accepts
 * the body only when its leading bytes mark an image.
 */
#include "TileFetcher.h"

#include "TileService.h"

#include <QEventLoop>
#include <QNetworkReply>

TileFetcher::TileFetcher(QObject* parent) : QObject(parent) {}

TileFetcher::Result TileFetcher::fetch(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", TileService::userAgent);
    request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    // A reply that has already finished will not emit finished again, and exec would then wait
    // with nothing to end it.
    if (!reply->isFinished()) {
        wait.exec();
    }
    Result result;
    // Network errors, HTTP error statuses and time-outs all set an error here; a successful answer
    // that is not an image is a failure too.
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else {
        result.body = reply->readAll();
        result.ok = isImage(result.body);
        if (!result.ok) {
            result.error = QStringLiteral("the answer is not an image");
        }
    }
    reply->deleteLater();
    return result;
}

bool TileFetcher::isImage(const QByteArray& body)
{
    return body.startsWith("\x89PNG\r\n\x1a\n") || body.startsWith("\xff\xd8\xff") ||
           body.startsWith("GIF8") || (body.startsWith("RIFF") && body.mid(8, 4) == "WEBP");
}
