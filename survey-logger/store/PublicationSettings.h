#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QSettings>
#include <QString>

// The description a published data set carries (the Darwin Core Archive's eml.xml): title,
// abstract, contact name and e-mail, licence and citation. Kept in the user's settings store
// in a group of its own, "publication", asked for once and then kept; written back on every
// change.
class PublicationSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString abstract READ abstract WRITE setAbstract NOTIFY changed)
    Q_PROPERTY(QString contactName READ contactName WRITE setContactName NOTIFY changed)
    Q_PROPERTY(QString contactEmail READ contactEmail WRITE setContactEmail NOTIFY changed)
    Q_PROPERTY(QString license READ license WRITE setLicense NOTIFY changed)
    Q_PROPERTY(QString citation READ citation WRITE setCitation NOTIFY changed)

public:
    // The user's settings store; tests pass an ini file of their own.
    explicit PublicationSettings(QObject* parent = nullptr);
    explicit PublicationSettings(const QString& iniFilePath, QObject* parent = nullptr);

    QString title() const { return value(QStringLiteral("title")); }
    QString abstract() const { return value(QStringLiteral("abstract")); }
    QString contactName() const { return value(QStringLiteral("contactName")); }
    QString contactEmail() const { return value(QStringLiteral("contactEmail")); }
    // "CC-BY-4.0" until another is chosen.
    QString license() const;
    QString citation() const { return value(QStringLiteral("citation")); }

    void setTitle(const QString& v) { assign(QStringLiteral("title"), v); }
    void setAbstract(const QString& v) { assign(QStringLiteral("abstract"), v); }
    void setContactName(const QString& v) { assign(QStringLiteral("contactName"), v); }
    void setContactEmail(const QString& v) { assign(QStringLiteral("contactEmail"), v); }
    void setLicense(const QString& v) { assign(QStringLiteral("license"), v); }
    void setCitation(const QString& v) { assign(QStringLiteral("citation"), v); }

signals:
    void changed();

private:
    QString value(const QString& key) const;
    void assign(const QString& key, const QString& value);

    QScopedPointer<QSettings> m_store;
};
