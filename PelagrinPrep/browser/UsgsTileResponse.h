#pragma once

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickImageResponse>

// One tile image asked for by the map browser: the request to the tile service, and the
// decoded image when the answer arrives; a transparent tile when it cannot be fetched.
class UsgsTileResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    static constexpr int tileSize = 256;

    UsgsTileResponse(QNetworkAccessManager& network, const QUrl& url);
    ~UsgsTileResponse() override;

    QQuickTextureFactory* textureFactory() const override;

private:
    void answerArrived();

    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};
