/*
 * Converts a fix stamp between the hub's live values, a stored row read as a QVariantMap, and an
 * ObservationRow being written. In memory an unknown value is -1; in storage it is NULL.
 * storedCount and countOf do the two directions for whole numbers, while hdop is handled on its
 * own because any value not above zero counts as unknown.
 */
#include "FixStamp.h"

#include "PositionHub.h"
#include "store/ObservationRow.h"

namespace {

// The stored value of a whole number that is negative while unknown.
QVariant storedCount(qint64 value)
{
    return value >= 0 ? QVariant(value) : QVariant();
}

qint64 countOf(const QVariant& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    // A null, non-numeric or negative value reads back as -1, so "7" gives 7 and both QVariant()
    // and -3 give -1.
    return ok && !value.isNull() && number >= 0 ? number : -1;
}

} // namespace

FixStamp FixStamp::of(const PositionHub& hub)
{
    FixStamp stamp;
    // Without a fix every field stays -1, so fillRow writes NULL into all four columns.
    if (!hub.hasFix()) {
        return stamp;
    }
    stamp.satellites = hub.satellites();
    stamp.hdop = hub.hdop();
    stamp.fixQuality = hub.fixQuality();
    stamp.ageSeconds = hub.fixAge();
    return stamp;
}

FixStamp FixStamp::fromRow(const QVariantMap& row)
{
    FixStamp stamp;
    stamp.satellites = int(countOf(row.value(QStringLiteral("fix_satellites"))));
    stamp.fixQuality = int(countOf(row.value(QStringLiteral("fix_quality"))));
    stamp.ageSeconds = countOf(row.value(QStringLiteral("fix_age")));
    bool ok = false;
    const QVariant hdop = row.value(QStringLiteral("fix_hdop"));
    const double value = hdop.toDouble(&ok);
    // Zero is also unknown for hdop, which matches fillRow storing only values above zero.
    stamp.hdop = ok && !hdop.isNull() && value > 0 ? value : -1.0;
    return stamp;
}

void FixStamp::fillRow(ObservationRow& row) const
{
    row.set(QStringLiteral("fix_satellites"), storedCount(satellites));
    row.set(QStringLiteral("fix_hdop"), hdop > 0 ? QVariant(hdop) : QVariant());
    row.set(QStringLiteral("fix_quality"), storedCount(fixQuality));
    row.set(QStringLiteral("fix_age"), storedCount(ageSeconds));
}
