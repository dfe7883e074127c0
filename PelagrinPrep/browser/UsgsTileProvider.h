#pragma once

#include "TileService.h"

#include <QQuickAsyncImageProvider>

// The map browser's tiles straight from the tile service: "image://usgs/z/y/x". Each
// thread that asks has a network manager of its own, made on its first request.
class UsgsTileProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char* id = "usgs";

    explicit UsgsTileProvider(const TileService& service) : m_service(service) {}

    QQuickImageResponse* requestImageResponse(const QString& id,
                                              const QSize& requestedSize) override;

private:
    TileService m_service;
};
