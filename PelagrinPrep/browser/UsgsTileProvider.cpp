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
    const QStringList parts = id.split('/');
    const QUrl url =
        m_service.urlOf(parts.value(0).toInt(), parts.value(2).toInt(), parts.value(1).toInt());
    return new UsgsTileResponse(networkOfThisThread(), url, m_status);
}
