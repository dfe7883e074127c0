#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// Writes small tile packages for tests and benchmarks, in the layouts real packages
// show: ".tpkx" (root.json, compact cache V2 bundles), ".tpk" with compact cache V1
// bundles and ".bundlx" indexes (with or without the index trailer), ".tpk" with V2
// bundles, another folder above the level folders, entry names in a legacy code page,
// and levels of detail that start at any web zoom. Bundles are stored uncompressed, as
// packaging tools store them.
class TilePackageBuilder
{
public:
    enum class Layout
    {
        Tpkx,
        TpkV1,
        TpkV2
    };

    struct Tile
    {
        int level = 0;
        int row = 0;
        int column = 0;
        QByteArray bytes; // empty: an index entry of length 0
    };

    explicit TilePackageBuilder(Layout layout) : m_layout(layout) {}

    // Level 0 of the package is web zoom firstWebZoom, level 1 the next, ...
    void setLevels(int firstWebZoom, int count);
    void setExtent(const QRectF& webMercatorMetres) { m_extent = webMercatorMetres; }
    void setTileFormat(const QString& format) { m_tileFormat = format; }
    // The folder above conf.xml in a ".tpk" ("v101/Layers" by default), and the folder
    // above the level folders ("_alllayers" by default). Non-ASCII names are stored in
    // code page 437, without the UTF-8 flag.
    void setRootFolder(const QString& folder) { m_rootFolder = folder; }
    void setLevelsFolder(const QString& folder) { m_levelsFolder = folder; }
    void setIndexTrailer(bool present) { m_indexTrailer = present; }
    // Text replaced in the configuration written (root.json, or conf.xml and conf.cdi),
    // for a package that states what no sound package does.
    void editConfiguration(const QByteArray& from, const QByteArray& to)
    {
        m_configurationEdits.append({from, to});
    }
    // Every bundle written without its last bytes, as a package copied short.
    void setBundlesCutShort(qint64 bytes) { m_bundleBytesCut = bytes; }
    void addTile(const Tile& tile) { m_tiles.append(tile); }

    bool write(const QString& path, QString* error) const;

    // A 256-pixel PNG or JPEG of one colour.
    static QByteArray image(const QColor& color, const char* format = "PNG");
    static double resolutionOfWebZoom(int zoom);

private:
    QByteArray rootJson() const;
    QByteArray confXml() const;
    QByteArray confCdi() const;
    QByteArray edited(QByteArray configuration) const;
    QString bundleStem(int level, int firstRow, int firstColumn) const;
    QList<std::pair<QString, QByteArray>> bundles() const;

    Layout m_layout;
    int m_firstWebZoom = 0;
    int m_levelCount = 6;
    QRectF m_extent{QPointF(-20037508.342789244, -20037508.342789244),
                    QPointF(20037508.342789244, 20037508.342789244)};
    QString m_tileFormat = "PNG";
    QString m_rootFolder = "v101/Layers";
    QString m_levelsFolder = "_alllayers";
    bool m_indexTrailer = true;
    QList<std::pair<QByteArray, QByteArray>> m_configurationEdits;
    qint64 m_bundleBytesCut = 0;
    QList<Tile> m_tiles;
};
