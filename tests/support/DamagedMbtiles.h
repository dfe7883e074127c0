#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A basemap of five tiles of noise (some 200 KB each) written by GDAL (gdal_translate and
// gdaladdo), and a copy of it with 8 KB in the middle overwritten with zeros, as a bad
// sector or an interrupted copy leaves a file: SQLite finds the damage. Returns the
// damaged copy and sets original; empty when GDAL could not write the file.
inline QString damagedMbtiles(const QTemporaryDir& dir, QString* original)
{
    const auto runs = [](const QString& program, const QStringList& arguments) {
        QProcess tool;
        tool.start(program, arguments);
        return tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    };
    QImage picture(512, 512, QImage::Format_RGB32);
    quint32 state = 7;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            state = state * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(state >> 24, (state >> 16) & 0xff, (state >> 8) & 0xff));
        }
    }
    const QString png = dir.filePath("noise.png");
    *original = dir.filePath("noise.mbtiles");
    const QString edge = QStringLiteral("20037508.342789244");
    if (!picture.save(png) ||
        !runs("gdal_translate", {"-q", "-of", "MBTILES", "-a_srs", "EPSG:3857", "-a_ullr",
                                 "-" + edge, edge, edge, "-" + edge, png, *original}) ||
        !runs("gdaladdo", {"-q", "-r", "nearest", *original, "2"})) {
        return {};
    }
    const QString damaged = dir.filePath("damaged.mbtiles");
    QFile copy(damaged);
    if (!QFile::copy(*original, damaged) || !copy.open(QIODevice::ReadWrite) ||
        !copy.seek(copy.size() / 2) || copy.write(QByteArray(8192, '\0')) != 8192) {
        return {};
    }
    return damaged;
}
