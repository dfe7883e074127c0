#include <QtQuickTest>

QUICK_TEST_MAIN(pelagrin_views)
