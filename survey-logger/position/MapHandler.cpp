#include "MapHandler.h"

#include <QDebug>

MapHandler* MapHandler::instance()
{
    static MapHandler handler;
    return &handler;
}

MapHandler::MapHandler()
{
    setTilePath(builtInTileFolder());
}

QString MapHandler::tileFolder() const
{
    qDebug().noquote() << QStringLiteral("Tile Folder Location is: ") + m_tileFolder;
    return m_tileFolder;
}

void MapHandler::setTilePath(QString path)
{
    m_tileFolder = path.remove(QStringLiteral("file://"));
    emit tileFolderSet();
    qDebug().noquote() << QStringLiteral("This is the selected folder: ") + m_tileFolder;
}
