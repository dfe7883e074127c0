#include "UsgsTileResponse.h"

#include "TileService.h"

UsgsTileResponse::UsgsTileResponse(QNetworkAccessManager& network, const QUrl& url)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", TileService::userAgent);
    request.setRawHeader("Accept", "image/png,image/*;q=0.8,*/*;q=0.5");
    m_reply = network.get(request);
    connect(m_reply, &QNetworkReply::finished, this, &UsgsTileResponse::answerArrived);
}

UsgsTileResponse::~UsgsTileResponse()
{
    if (m_reply) {
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UsgsTileResponse::answerArrived()
{
    if (m_reply->error() == QNetworkReply::NoError) {
        m_image = QImage::fromData(m_reply->readAll());
    }
    if (m_image.isNull()) {
        m_image = QImage(tileSize, tileSize, QImage::Format_ARGB32);
        m_image.fill(Qt::transparent);
    }
    m_reply->deleteLater();
    m_reply = nullptr;
    emit finished();
}

QQuickTextureFactory* UsgsTileResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}
