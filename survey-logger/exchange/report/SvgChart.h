#pragma once

#include <QList>
#include <QString>

// Small charts as SVG text for documents that must read without scripts (the day
// report): bars by category and a step line over the hours of a day with bands of text
// values under it. Labels are escaped; sizes are in CSS pixels, the chart scales to its
// box.
class SvgChart
{
public:
    struct Bar
    {
        QString label;
        double value = 0;
    };
    // A value holding from a minute of the day on.
    struct Step
    {
        int minute = 0;
        double value = -1; // below 0: none
    };
    struct BandStep
    {
        int minute = 0;
        QString text;
    };
    struct Band
    {
        QString name;
        QList<BandStep> steps;
    };

    // Upright bars, one per label left to right, with their values above them.
    static QString columns(const QList<Bar>& bars, const QString& unit, const QString& colour,
                           int width = 680);
    // Lying bars, one per label top to bottom, with their values beside them.
    static QString rows(const QList<Bar>& bars, const QString& colour, int width = 680);
    // A step line from firstMinute to lastMinute (values 0 to at least topValue), and under
    // it one band per entry whose stretches are coloured and named by their text.
    static QString steps(const QList<Step>& steps, int firstMinute, int lastMinute, int topValue,
                         const QString& valueName, const QList<Band>& bands);

    // "14:05" of a minute of the day.
    static QString clock(int minute);
};
