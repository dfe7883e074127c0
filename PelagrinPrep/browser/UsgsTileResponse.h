#pragma once

#include "TileFilter.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQuickImageResponse>

class TileServiceStatus;

// One tile image asked for by the map browser: the request to the tile service, and the
// decoded image when the answer arrives; a transparent tile when it cannot be fetched.
// Whether the service was reached at all goes to the service status. The image goes
// through the filter of the window's colour scheme.
class UsgsTileResponse : public QQuickImageResponse
{
    Q_OBJECT

public:
    static constexpr int tileSize = 256;

    // A browsing tile that has had no answer after this long is given up.
    static constexpr int transferTimeoutMs = 30000;

    UsgsTileResponse(QNetworkAccessManager& network, const QUrl& url, TileServiceStatus& status,
                     TileFilter::Kind filter = TileFilter::Kind::Plain);
    ~UsgsTileResponse() override;

    QQuickTextureFactory* textureFactory() const override;

private:
    void answerArrived();
    void reportReachability();

    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    TileServiceStatus& m_status;
    TileFilter::Kind m_filter;
};
