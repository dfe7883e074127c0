#pragma once

#include <QDate>
#include <QString>

// Writes a cruise database for the exchange benchmarks: days of track points every
// 10 seconds over 12.5 hours of survey a day, and 300 observations a day, in the
// observations table of a database made by the program's own initialisation.
class CruiseFixture
{
public:
    // Returns the number of rows written. The cruise starts on firstDay.
    static int write(const QString& offlineStoragePath, int days,
                     const QDate& firstDay = QDate(2026, 6, 1));
};
