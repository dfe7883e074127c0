/*
 * Holds the current scheme in PaletteSteps and mirrors both the scheme and the Automatic flag into
 * the settings. A manual step turns Automatic off first. Each valid fix is remembered and, in
 * Automatic, turned into a scheme through the sun's altitude there.
 */
#include "PaletteSwitch.h"

#include "position/SunAltitude.h"
#include "store/AppSettings.h"

PaletteSwitch::PaletteSwitch(AppSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_steps(settings.paletteScheme()),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

QString PaletteSwitch::schemeForAltitude(double degrees)
{
    // Exactly 0 degrees gives Dusk, and so does exactly -6. For example, 0.1 gives Day and -6.1
    // gives Night.
    if (degrees > duskBelow) {
        return PaletteSteps::day;
    }
    return degrees >= nightBelow ? PaletteSteps::dusk : PaletteSteps::night;
}

bool PaletteSwitch::automatic() const
{
    return m_settings.paletteAutomatic();
}

void PaletteSwitch::setAutomatic(bool on)
{
    if (on == automatic()) {
        return;
    }
    m_settings.setPaletteAutomatic(on);
    emit automaticChanged();
    // Turning Automatic on applies the last remembered fix at once, instead of waiting for the
    // next one.
    if (on && m_lastFix.isValid()) {
        followFix(m_lastFix);
    }
}

void PaletteSwitch::step()
{
    // Automatic ends first, so that a following fix cannot overwrite the step the observer chose.
    setAutomatic(false);
    const QString before = m_steps.scheme();
    m_steps.step();
    m_settings.setPaletteScheme(m_steps.scheme());
    if (m_steps.scheme() != before) {
        emit schemeChanged();
    }
}

void PaletteSwitch::followFix(const QGeoCoordinate& position)
{
    if (!position.isValid()) {
        return;
    }
    m_lastFix = position;
    if (automatic()) {
        show(schemeForAltitude(SunAltitude::at(position, m_clock())));
    }
}

void PaletteSwitch::show(const QString& scheme)
{
    // An unchanged scheme writes no setting and emits nothing.
    if (scheme == m_steps.scheme()) {
        return;
    }
    m_steps.setScheme(scheme);
    m_settings.setPaletteScheme(scheme);
    emit schemeChanged();
}
