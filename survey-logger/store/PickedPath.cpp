/*
 * Turns a picker's URL into a local path and gives a file URL for the folder of a path;
 * folderUrlOf accepts either form because it runs fromUrl first.
 */
#include "PickedPath.h"

#include <QRegularExpression>
#include <QUrl>

QString PickedPath::fromUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isLocalFile()) {
        return url;
    }
    QString path = parsed.toLocalFile();
    static const QRegularExpression driveLetter(QStringLiteral("^/[A-Za-z]:/"));
    if (driveLetter.match(path).hasMatch()) {
        path.remove(0, 1); // a Windows drive path read on another system
    }
    return path;
}

QString PickedPath::folderUrlOf(const QString& path)
{
    const QString local = fromUrl(path);
    const qsizetype cut =
        std::max(local.lastIndexOf(QLatin1Char('/')), local.lastIndexOf(QLatin1Char('\\')));
    // A separator at index 0, as in "/x.csv", means the root folder; no separator at all means no
    // folder.
    if (cut <= 0) {
        return cut == 0 ? QStringLiteral("file:///") : QString();
    }
    QUrl folder;
    folder.setScheme(QStringLiteral("file"));
    const QString folderPath =
        QString(local.left(cut)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    folder.setPath(folderPath.startsWith(QLatin1Char('/')) ? folderPath
                                                           : QLatin1Char('/') + folderPath);
    return folder.toString(QUrl::FullyEncoded);
}
