#include "UsgsTileProvider.h"

#include "UsgsTileResponse.h"

#include <QNetworkAccessManager>

QQuickImageResponse* UsgsTileProvider::requestImageResponse(const QString& id, const QSize&)
{
    if (!m_networks.hasLocalData()) {
        m_networks.setLocalData(new QNetworkAccessManager);
    }
    const QStringList parts = id.split('/');
    const QUrl url =
        m_service.urlOf(parts.value(0).toInt(), parts.value(2).toInt(), parts.value(1).toInt());
    return new UsgsTileResponse(*m_networks.localData(), url);
}
