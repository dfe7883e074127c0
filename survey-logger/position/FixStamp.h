#pragma once

#include <QVariantMap>

class ObservationRow;
class PositionHub;

// The fix's quality at a row's stamp: what the hub last heard from the receiver and how
// old the fix was, by its arrival. Stored with every track point and observation in the
// fix columns of the observation table; an unknown value is stored as NULL.
struct FixStamp
{
    int satellites = -1;
    double hdop = -1.0;
    int fixQuality = -1;
    qint64 ageSeconds = -1;

    // The hub's fix now; all unknown before the first fix of the run.
    static FixStamp of(const PositionHub& hub);
    // The values stored in a row (read by column name), e.g. of an observation copied.
    static FixStamp fromRow(const QVariantMap& row);
    void fillRow(ObservationRow& row) const;
};
