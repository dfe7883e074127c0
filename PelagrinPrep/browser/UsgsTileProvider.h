#pragma once

#include "TileService.h"

#include <QQuickAsyncImageProvider>

class TileServiceStatus;

// The map browser's tiles straight from the tile service: "image://usgs/z/y/x". Each
// thread that asks has a network manager of its own, made on its first request. Whether
// the service answers is told to the service status.
class UsgsTileProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* id = "usgs";

    UsgsTileProvider(const TileService& service, TileServiceStatus& status)
        : m_service(service), m_status(status)
    {
    }

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    TileService m_service;
    TileServiceStatus& m_status;
};
