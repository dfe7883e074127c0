#pragma once

#include <QObject>
#include <QString>

// Reads and appends whole text files for the views: configuration files, CSV files
// and survey-area outlines. Each call opens, uses and closes the file at `source`.
class FileIO : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit FileIO(QObject* parent = nullptr);

    QString source() const { return m_source; }

    // The whole file, every line followed by a line feed, plus one more line feed
    // at the end; empty text (and error()) when the file cannot be read.
    Q_INVOKABLE QString read();
    // Appends data to the file, creating it when missing; false when it cannot be
    // opened.
    Q_INVOKABLE bool write(const QString& data);

public slots:
    // Stores the path; announces nothing, whoever sets it acts on it.
    void setSource(const QString& source);

signals:
    void error(const QString& msg);
    void sourceChanged();

private:
    QString m_source;
};
