#pragma once

#include <QObject>
#include <QString>

// The single process-wide position hub and map configuration, known to the views
// as "mapHandler". This is its start: the tile folder the tile-cache map shows.
class MapHandler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tileFolder READ tileFolder WRITE setTilePath NOTIFY tileFolderSet)

public:
    // The one instance, created on first request (safe against concurrent first
    // requests) and destroyed at process exit.
    static MapHandler* instance();

    // Resource folder of the fallback tiles shown until a folder is chosen.
    static QString builtInTileFolder() { return QStringLiteral(":/gui/offline_tiles/"); }

    // Every read writes "Tile Folder Location is: " and the folder to the debug output.
    QString tileFolder() const;

public slots:
    void setTilePath(QString path);

signals:
    void tileFolderSet();

private:
    MapHandler();

    QString m_tileFolder;
};
