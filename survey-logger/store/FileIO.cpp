/*
 * Lets the views read a whole text file or append to one at the path in m_source, reporting
 * failures through error() or a false return.
 */
#include "FileIO.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

FileIO::FileIO(QObject* parent) : QObject(parent) {}

void FileIO::setSource(const QString& source)
{
    m_source = source;
}

QString FileIO::read()
{
    if (m_source.isEmpty()) {
        emit error(QStringLiteral("source is empty"));
        return QString();
    }
    QFile file(m_source);
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's reason goes to the debug log; the signal carries a fixed message.
        qDebug().noquote() << file.errorString();
        emit error(QStringLiteral("Unable to open the file"));
        return QString();
    }
    QTextStream in(&file);
    QString result;
    QString line;
    // The loop also runs for the null line at the end, which adds the final extra line feed.
    do {
        line = in.readLine();
        result += line;
        result += QLatin1Char('\n');
    } while (!line.isNull());
    file.close();
    return result;
}

bool FileIO::write(const QString& data)
{
    if (m_source.isEmpty()) {
        return false;
    }
    QFile file(m_source);
    // Append keeps what the file already holds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    QTextStream out(&file);
    out << data;
    out.flush();
    file.close();
    return true;
}
