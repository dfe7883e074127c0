#pragma once

#include "PaletteSteps.h"

#include <QObject>
#include <QString>

// The tool's colour scheme: stepped with F9 or its button (Day, Dusk, Night, Dusk, Day)
// and kept in the tool's own settings for the next start.
class PrepPaletteChoice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString scheme READ scheme NOTIFY schemeChanged)

public:
    static const QString settingsKey;

    // Starts from the kept scheme (Day the first time).
    explicit PrepPaletteChoice(QObject* parent = nullptr);

    QString scheme() const { return m_steps.scheme(); }
    Q_INVOKABLE void step();

signals:
    void schemeChanged();

private:
    PaletteSteps m_steps;
};
