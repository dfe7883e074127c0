/*
 * Builds the core fixture and initialises its database before any test runs.
 */
#include "CoreFixture.h"

#include "store/ObservationDatabase.h"

CoreFixture::CoreFixture()
{
    core.database().dbInit();
}
