#pragma once

#include <QString>

// The application identity under which the settings store and the offline storage
// folder of Pelagrin are kept, and the version shown to the user.
class AppIdentity
{
public:
    static QString applicationName() { return QStringLiteral("Pelagrin"); }
    static QString organizationName() { return QStringLiteral("Corvane Inc."); }
    static QString organizationDomain() { return QStringLiteral("corvane.example"); }
    static QString version() { return QStringLiteral("3.0.0"); }

    // Sets name, organisation and domain on the application object. No version is
    // set there: the version belongs to the main window.
    static void apply();
};
