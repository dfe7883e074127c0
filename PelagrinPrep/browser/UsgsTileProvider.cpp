#include "UsgsTileProvider.h"

#include "UsgsTileResponse.h"

#include <QNetworkAccessManager>
#include <QThreadStorage>

namespace {

// One network manager per thread that asks for tiles, released when the thread ends.
QNetworkAccessManager& networkOfThisThread()
{
    static QThreadStorage<QNetworkAccessManager*> networks;
    if (!networks.hasLocalData()) {
        networks.setLocalData(new QNetworkAccessManager);
    }
    return *networks.localData();
}

} // namespace

QQuickImageResponse* UsgsTileProvider::requestImageResponse(const QString& id, const QSize&)
{
    // "z/y/x", then the tiles' look (TileFilter::Kind) when the window is dark.
    const QStringList parts = id.split('/');
    const int look = parts.value(3).toInt();
    const TileFilter::Kind filter = look >= 0 && look <= int(TileFilter::Kind::Red)
                                        ? TileFilter::Kind(look)
                                        : TileFilter::Kind::Plain;
    const QUrl url =
        m_service.urlOf(parts.value(0).toInt(), parts.value(2).toInt(), parts.value(1).toInt());
    return new UsgsTileResponse(networkOfThisThread(), url, m_status, filter);
}
