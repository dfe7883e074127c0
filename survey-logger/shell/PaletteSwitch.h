#pragma once

#include "PaletteSteps.h"

#include <functional>
#include <QDateTime>
#include <QGeoCoordinate>
#include <QObject>
#include <QString>

class AppSettings;

// Which colour scheme the views show: stepped by the observer (F9, the tool-bar
// button) Day, Dusk, Night, Dusk, Day; or, in Automatic, chosen from the sun's altitude
// at the current fix (Day above 0 degrees, Dusk down to -6, Night below). Scheme and
// mode are kept in the settings.
class PaletteSwitch : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString scheme READ scheme NOTIFY schemeChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)

public:
    // The altitudes, in degrees, at which the automatic choice changes scheme.
    static constexpr double duskBelow = 0.0;
    static constexpr double nightBelow = -6.0;

    explicit PaletteSwitch(AppSettings& settings, QObject* parent = nullptr);

    // The scheme for the sun at this altitude.
    static QString schemeForAltitude(double degrees);

    QString scheme() const { return m_steps.scheme(); }
    bool automatic() const;
    void setAutomatic(bool on);
    // The time the automatic choice uses (UTC now); tests set their own.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // One step of the observer's key; it ends Automatic.
    Q_INVOKABLE void step();
    // A new fix: in Automatic, the scheme for the sun there and now.
    void followFix(const QGeoCoordinate& position);

signals:
    void schemeChanged();
    void automaticChanged();

private:
    void show(const QString& scheme);

    AppSettings& m_settings;
    PaletteSteps m_steps;
    QGeoCoordinate m_lastFix;
    std::function<QDateTime()> m_clock;
};
