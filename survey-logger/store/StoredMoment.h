#pragma once

#include <QDate>
#include <QStringView>
#include <QTime>

// The date and time columns as the database holds them, "yyyy-MM-dd" and "HH:mm:ss",
// read directly: they are read for every stored observation and every exported row.
// Any other form gives an invalid date or time.
class StoredMoment
{
public:
    static QDate dateOf(QStringView text);
    static QTime timeOf(QStringView text);
};
