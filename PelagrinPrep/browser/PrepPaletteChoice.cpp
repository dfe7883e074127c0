/*
 * Holds the scheme in PaletteSteps, read from QSettings at construction and saved there after each
 * step.
 */
#include "PrepPaletteChoice.h"

#include <QSettings>

const QString PrepPaletteChoice::settingsKey = QStringLiteral("paletteScheme");

PrepPaletteChoice::PrepPaletteChoice(QObject* parent)
    : QObject(parent), m_steps(QSettings().value(settingsKey).toString())
{
}

void PrepPaletteChoice::step()
{
    m_steps.step();
    QSettings().setValue(settingsKey, m_steps.scheme());
    emit schemeChanged();
}
