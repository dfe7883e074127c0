#pragma once

#include "TileKey.h"
#include "TileTarget.h"

#include <memory>
#include <QElapsedTimer>
#include <QList>
#include <QSet>

class MbtilesWriter;

// The MBTiles file being filled. Its metadata (name, format, bounds, zooms, type
// baselayer, attribution) is written before any tile, covering what the file held and
// this download's box and zooms; fetched tiles are held back and stored a batch at a
// time, each batch in one short transaction, so a download that ends abruptly loses at
// most the batch it was filling and leaves a valid file. At the end the zooms are those
// of the tiles stored. A file that holds tiles already is added to: tiles it holds are
// not fetched again.
class TileMbtilesWriter : public TileTarget
{
public:
    static constexpr int batchTiles = 256;
    // A slow service still gets its tiles stored this often.
    static constexpr qint64 batchMilliseconds = 10000;

    TileMbtilesWriter(const QString& path, const Description& description);
    ~TileMbtilesWriter() override;

    QString path() const override { return m_path; }
    bool isUsable() const override { return m_file != nullptr; }
    QString unusableReason() const override { return m_unusableReason; }
    QString nameOf(int zoom, int column, int row) const override;
    bool contains(int zoom, int column, int row) const override;
    Loss write(int zoom, int column, int row, const QByteArray& body) override;
    Loss finish() override;

    // The bounds entry of a box: latitudes within Web Mercator's, and a box across
    // longitude 180 widened to every longitude (MBTiles bounds cannot wrap).
    static QRectF boundsOf(const QRectF& box);

private:
    struct HeldTile
    {
        TileKey key;
        QByteArray body;
    };

    bool describe(const Description& description, QString* error);
    Loss storeHeld();
    QStringList heldNames() const;

    QString m_path;
    std::unique_ptr<MbtilesWriter> m_file;
    QString m_unusableReason;
    QList<HeldTile> m_held;
    QSet<quint64> m_heldKeys;
    QElapsedTimer m_sinceStored;
};
