#pragma once

// Registers the component types that the views create, each at version 1.0 under
// its own module name.
class QmlRegistration
{
public:
    static void registerTypes();
};
