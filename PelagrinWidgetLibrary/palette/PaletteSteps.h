#pragma once

#include <QString>
#include <QStringList>

// The order in which the observer steps through the colour schemes with one key:
// Day, Dusk, Night, and back through Dusk to Day at dawn. The direction is kept, so
// that from Dusk the next step goes on the way it was going.
class PaletteSteps
{
public:
    static const QString day;
    static const QString dusk;
    static const QString night;
    // The schemes from brightest to darkest.
    static QStringList schemes();

    // Starts at scheme (an unknown name is Day); from Night the way is back towards Day,
    // otherwise towards Night.
    explicit PaletteSteps(const QString& scheme = day);

    QString scheme() const { return m_scheme; }
    bool darkening() const { return m_darkening; }
    // Takes one step and returns the scheme reached.
    QString step();
    // Sets the scheme outright (the automatic choice, a restored setting); the way then
    // points on from it as from a fresh start, or stays when the scheme is Dusk.
    void setScheme(const QString& scheme);

private:
    QString m_scheme;
    bool m_darkening = true;
};
