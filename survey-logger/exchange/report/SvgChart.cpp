/*
 * Builds each chart as one SVG string from small helpers: an opening element whose viewBox equals
 * its pixel size, lines, rects and escaped texts. Numbers are printed with no decimals when whole
 * and one otherwise. The three chart methods are independent; each opens and closes its own
 * element.
 */
#include "SvgChart.h"

#include <algorithm>
#include <cmath>
#include <QStringList>

namespace {

// The steps chart's fixed width in pixels.
constexpr int stepsWidth = 680;
constexpr const char* ink = "#333";
constexpr const char* grid = "#ccc";
// Band colours, taken in the order texts first appear.
const QStringList bandColours{"#a6cee3", "#fdbf6f", "#b2df8a", "#fb9a99",
                              "#cab2d6", "#ffff99", "#8dd3c7", "#d9d9d9"};

QString number(double value)
{
    // 3.0 prints as "3" and 7.36 as "7.4".
    return QString::number(value, 'f', value == std::floor(value) ? 0 : 1);
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString open(int width, int height)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                          "width=\"%1\" height=\"%2\" font-family=\"sans-serif\" "
                          "font-size=\"11\" role=\"img\">")
        .arg(width)
        .arg(height);
}

// Anchored in the middle by default; the content is HTML-escaped so labels cannot break the
// markup.
QString text(double x, double y, const QString& content, const QString& anchor = "middle")
{
    return QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\" fill=\"%4\">%5</text>")
        .arg(number(x), number(y), anchor, QLatin1String(ink), escaped(content));
}

QString line(double x1, double y1, double x2, double y2, const QString& colour)
{
    return QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\"/>")
        .arg(number(x1), number(y1), number(x2), number(y2), colour);
}

QString rect(double x, double y, double w, double h, const QString& colour)
{
    // Negative sizes are clamped to 0, so a negative value draws an empty bar instead of invalid
    // SVG.
    return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>")
        .arg(number(x), number(y), number(std::max(w, 0.0)), number(std::max(h, 0.0)), colour);
}

// Returns 1 when the list is empty or no value is above 0, so the scale divisions never divide by
// zero.
double highest(const QList<SvgChart::Bar>& bars)
{
    double top = 0;
    for (const SvgChart::Bar& bar : bars) {
        top = std::max(top, bar.value);
    }
    return top > 0 ? top : 1;
}

} // namespace

QString SvgChart::clock(int minute)
{
    // Minute 845 gives "14:05"; minutes past a day carry on, so 1500 gives "25:00".
    return QStringLiteral("%1:%2")
        .arg(minute / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

// The plot runs from 22 to 176 pixels down; each bar gets an equal slot. With width 680 and 10
// bars, the slot is (680 - 24 - 8) / 10 = 64.8 and every label shows. With 100 bars the slot is
// 6.48, so ceil(18 / 6.48) = 3 and every third label shows.
QString SvgChart::columns(const QList<Bar>& bars, const QString& unit, const QString& colour,
                          int width)
{
    const int height = 200;
    const double left = 24, top = 22, bottom = height - 24;
    const double slot = (width - left - 8) / std::max<qsizetype>(1, bars.size());
    const double scale = (bottom - top) / highest(bars);
    const int labelEvery = std::max(1, int(std::ceil(18.0 / slot)));
    QString svg = open(width, height);
    svg += line(left, bottom, width - 8, bottom, QLatin1String(ink));
    svg += text(4, 11, unit, QStringLiteral("start"));
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double x = left + i * slot;
        const double h = bars.at(i).value * scale;
        svg += rect(x + slot * 0.15, bottom - h, slot * 0.7, h, colour);
        // Values and labels where they have room; else every so many labels.
        const QString value = number(bars.at(i).value);
        // A value is printed only if about 6.5 pixels per character fit in the slot; "12" needs
        // 15.
        if (bars.at(i).value > 0 && slot >= 6.5 * value.size() + 2) {
            svg += text(x + slot / 2, bottom - h - 3, value);
        }
        if (i % labelEvery == 0) {
            svg += text(x + slot / 2, bottom + 14, bars.at(i).label);
        }
    }
    return svg + QStringLiteral("</svg>");
}

// Each bar gets an 18-pixel row, so an empty list still gives 26 pixels of height. Bars run from x
// 60, with 50 pixels kept on the right for the value text.
QString SvgChart::rows(const QList<Bar>& bars, const QString& colour, int width)
{
    const double rowHeight = 18, left = 60, right = width - 50;
    const int height = int(rowHeight * std::max<qsizetype>(1, bars.size()) + 8);
    const double scale = (right - left) / highest(bars);
    QString svg = open(width, height);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double y = 4 + i * rowHeight;
        const double w = bars.at(i).value * scale;
        svg += text(left - 6, y + 12, bars.at(i).label, QStringLiteral("end"));
        svg += rect(left, y + 2, w, rowHeight - 5, colour);
        svg += text(left + w + 4, y + 12, number(bars.at(i).value), QStringLiteral("start"));
    }
    return svg + QStringLiteral("</svg>");
}

// Maps minutes onto the 578-pixel plot. span is at least 1, so equal or reversed minutes do not
// divide by zero. The vertical range is 0 to the larger of topValue and the ceiling of the highest
// step: topValue 4 with a step of 5.5 gives 0 to 6 and seven grid lines.
QString SvgChart::steps(const QList<Step>& steps, int firstMinute, int lastMinute, int topValue,
                        const QString& valueName, const QList<Band>& bands)
{
    const int width = stepsWidth;
    const double left = 90, right = width - 12, top = 12, plotHeight = 120, bandHeight = 20;
    const double bottom = top + plotHeight;
    const int height = int(bottom + 24 + bands.size() * (bandHeight + 4) + 4);
    const int first = std::min(firstMinute, lastMinute);
    const int span = std::max(1, lastMinute - first);
    const auto xOf = [&](int minute) { return left + (right - left) * (minute - first) / span; };
    int most = topValue;
    for (const Step& step : steps) {
        most = std::max(most, int(std::ceil(step.value)));
    }
    const auto yOf = [&](double value) { return bottom - plotHeight * value / std::max(1, most); };

    QString svg = open(width, height);
    for (int value = 0; value <= most; ++value) {
        svg += line(left, yOf(value), right, yOf(value), QLatin1String(grid));
        svg += text(left - 6, yOf(value) + 4, QString::number(value), QStringLiteral("end"));
    }
    svg += text(4, top + plotHeight / 2, valueName, QStringLiteral("start"));
    // Hour ticks along the time axis, every so many hours that their labels keep apart.
    const int hours = std::max(1, int(std::ceil(44.0 / ((right - left) * 60 / span))));
    for (int minute = (first / 60 + 1) * 60; minute < first + span; minute += 60 * hours) {
        svg += line(xOf(minute), bottom, xOf(minute), bottom + 4, QLatin1String(ink));
        svg += text(xOf(minute), bottom + 16, clock(minute));
    }
    svg += line(left, bottom, right, bottom, QLatin1String(ink));
    QStringList points;
    // A step below 0 adds no points. A kept step adds its start and its end, where the end is the
    // next step's minute or the end of the span.
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps.at(i).value < 0) {
            continue;
        }
        const int end = i + 1 < steps.size() ? steps.at(i + 1).minute : first + span;
        points << number(xOf(steps.at(i).minute)) + QLatin1Char(',') +
                      number(yOf(steps.at(i).value))
               << number(xOf(end)) + QLatin1Char(',') + number(yOf(steps.at(i).value));
    }
    if (!points.isEmpty()) {
        svg += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"#1f78b4\" "
                              "stroke-width=\"2\"/>")
                   .arg(points.join(QLatin1Char(' ')));
    }
    // Colours are shared across all bands by first appearance, so a text keeps one colour
    // everywhere. After eight texts the colours repeat.
    QStringList seen;
    for (qsizetype b = 0; b < bands.size(); ++b) {
        const double y = bottom + 24 + b * (bandHeight + 4);
        svg += text(left - 6, y + 14, bands.at(b).name, QStringLiteral("end"));
        const QList<BandStep>& stretch = bands.at(b).steps;
        for (qsizetype i = 0; i < stretch.size(); ++i) {
            if (stretch.at(i).text.isEmpty()) {
                continue;
            }
            if (!seen.contains(stretch.at(i).text)) {
                seen << stretch.at(i).text;
            }
            const double x = xOf(stretch.at(i).minute);
            const int end = i + 1 < stretch.size() ? stretch.at(i + 1).minute : first + span;
            // Each stretch is at least one pixel wide; its text is drawn only when it fits.
            const double w = std::max(1.0, xOf(end) - x);
            svg += rect(x, y, w, bandHeight,
                        bandColours.at(seen.indexOf(stretch.at(i).text) % bandColours.size()));
            if (w > 6.5 * stretch.at(i).text.size() + 6) {
                svg += text(x + 4, y + 14, stretch.at(i).text, QStringLiteral("start"));
            }
        }
    }
    return svg + QStringLiteral("</svg>");
}
