#pragma once

#include <QColor>
#include <QQmlPropertyMap>
#include <QString>
#include <QStringList>

// The colours of every view, by role, in the scheme of the moment: Day (the bright
// look), Dusk (dark greys, muted colours, nothing brighter than mid-grey) and Night
// (black, dim red only). The views bind to the roles by name (appPalette.text); the
// roles whose name starts with "controls" are the Qt Quick Controls palette of the
// windows, left to the style in Day. Both programs publish one.
class Palette : public QQmlPropertyMap
{
    Q_OBJECT
    Q_PROPERTY(QString scheme READ scheme WRITE setScheme NOTIFY schemeChanged)
    // The map's tiles: 0 as they are, 1 dimmed, 2 dimmed and red (the map item's
    // tile filter values).
    Q_PROPERTY(int tileFilter READ tileFilter NOTIFY schemeChanged)

public:
    explicit Palette(QObject* parent = nullptr);

    // Every role, in the table's order.
    static QStringList roles();
    // The colour of role in scheme; invalid for a role the style keeps in that scheme.
    static QColor colour(const QString& scheme, const QString& role);

    QString scheme() const { return m_scheme; }
    // An unknown name leaves the scheme as it is.
    void setScheme(const QString& scheme);
    int tileFilter() const;

signals:
    void schemeChanged();

private:
    void fill();

    QString m_scheme;
};
