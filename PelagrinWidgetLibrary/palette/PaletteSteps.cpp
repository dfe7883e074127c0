/*
 * Cycles the colour schemes back and forth: step() turns round at either end before moving, so it
 * never leaves the three-entry list, and setScheme keeps m_scheme in that list by mapping unknown
 * names to Day.
 */
#include "PaletteSteps.h"

const QString PaletteSteps::day = QStringLiteral("Day");
const QString PaletteSteps::dusk = QStringLiteral("Dusk");
const QString PaletteSteps::night = QStringLiteral("Night");

QStringList PaletteSteps::schemes()
{
    return {day, dusk, night};
}

PaletteSteps::PaletteSteps(const QString& scheme)
{
    setScheme(scheme);
}

QString PaletteSteps::step()
{
    const QStringList order = schemes();
    const qsizetype at = order.indexOf(m_scheme);
    if (m_darkening && at == order.size() - 1) {
        m_darkening = false;
    } else if (!m_darkening && at == 0) {
        m_darkening = true;
    }
    // From Night while darkening, the flag flips first, so index 2 becomes 1, which is Dusk.
    m_scheme = order.at(at + (m_darkening ? 1 : -1));
    return m_scheme;
}

void PaletteSteps::setScheme(const QString& scheme)
{
    m_scheme = schemes().contains(scheme) ? scheme : day;
    if (m_scheme == day) {
        m_darkening = true;
    } else if (m_scheme == night) {
        m_darkening = false;
    }
}
