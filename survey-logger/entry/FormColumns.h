#pragma once

#include "store/ObservationSchema.h"

#include <QVariantMap>

class ObservationForm;
class ObservationRow;
class QObject;
class SurveyForm;

// Reads the entry forms through the column table: which form field fills which
// column of a stored row, and which key of a list item. Writers then set only what
// no form holds (record number, position, moments, type).
class FormColumns
{
public:
    FormColumns(const SurveyForm& survey, const ObservationForm& observation);

    // The text the forms hold for a column; empty for a column no form holds.
    QString textOf(const ObservationSchema::Column& column) const;
    // Every survey and observation column of an observation row.
    void fillObservationRow(ObservationRow& row) const;
    // The columns a track point takes from the forms: the survey values and the flock.
    void fillTrackPointRow(ObservationRow& row) const;
    // The forms' values (survey, observation, position, date and time) under their
    // item keys.
    QVariantMap item() const;
    // The list item of the observation the forms hold, stored as a "USER" row with
    // this record number: item() with record, type, timestamp and timeValue.
    QVariantMap observationItem(int record) const;

private:
    const QObject* formOf(ObservationSchema::Source source) const;

    const SurveyForm& m_survey;
    const ObservationForm& m_observation;
};
