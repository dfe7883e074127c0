#include "UsgsTileResponse.h"

#include "TileService.h"
#include "TileServiceStatus.h"

UsgsTileResponse::UsgsTileResponse(QNetworkAccessManager& network, const QUrl& url,
                                   TileServiceStatus& status, TileFilter::Kind filter)
    : m_status(status), m_filter(filter)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", TileService::userAgent);
    request.setRawHeader("Accept", "image/png,image/*;q=0.8,*/*;q=0.5");
    request.setTransferTimeout(transferTimeoutMs);
    m_reply = network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &UsgsTileResponse::answerArrived);
}

UsgsTileResponse::~UsgsTileResponse()
{
    if (m_reply) {
        // A tile the view no longer wants: not an answer of the service.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UsgsTileResponse::answerArrived()
{
    reportReachability();
    if (m_reply->error() == QNetworkReply::NoError) {
        m_image = TileFilter::apply(QImage::fromData(m_reply->readAll()), m_filter);
    }
    if (m_image.isNull()) {
        m_image = QImage(tileSize, tileSize, QImage::Format_ARGB32);
        m_image.fill(Qt::transparent);
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    emit finished();
}

// Any HTTP answer, an error status too, means the service was reached; a request that
// ended without one (refused, no such host, no answer in time) means it was not.
void UsgsTileResponse::reportReachability()
{
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        m_status.reportAnswered();
    } else if (m_reply->error() != QNetworkReply::NoError) {
        const bool timedOut = m_reply->error() == QNetworkReply::OperationCanceledError ||
                              m_reply->error() == QNetworkReply::TimeoutError;
        m_status.reportUnreachable(
            m_reply->url().host(),
            timedOut ? QStringLiteral("no answer within %1 seconds").arg(transferTimeoutMs / 1000)
                     : m_reply->errorString());
    }
}

QQuickTextureFactory* UsgsTileResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}
