/*
 * Builds the whole day report page as one string. document writes the head with the embedded
 * stylesheet, then appends each section in a fixed order; each section comes from its own static
 * helper working from the Content. Content carries pointers to the day's data and the species
 * names, so both must be non-null and outlive the call. The map SVG arrives ready-made and is
 * inserted as it is. When empty, the effort, species, comments and findings sections each become a
 * short sentence instead of a table or list.
 */
#include "DayReportHtml.h"

#include "DayReportMap.h"
#include "SvgChart.h"

#include <QStringList>

namespace {

// meanSpeed uses this to turn kilometres into nautical miles; knots are nautical miles per hour.
constexpr double kmPerNauticalMile = 1.852;
// The species chart shows at most this many of the ranked tallies, and its caption quotes the same
// number.
constexpr int chartedSpecies = 15;
// The width of the two charts side by side.
constexpr int pairWidth = 340;
// Findings listed at most; the rest are counted.
constexpr int listedFindings = 20;

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// Only text is escaped; cls goes into the attribute as given, so callers pass fixed class names
// from the stylesheet.
QString cell(const QString& text, const QString& cls = QString())
{
    return (cls.isEmpty() ? QStringLiteral("<td>") : QStringLiteral("<td class=\"%1\">").arg(cls)) +
           escaped(text) + QStringLiteral("</td>");
}

QString km(double value)
{
    return QString::number(value, 'f', 2);
}

// A lowest of -1 means no Beaufort was given and shows a dash. For example, 3 and 3 give "3", and
// 2 and 5 give "2–5".
QString beaufortRange(int lowest, int highest)
{
    if (lowest < 0) {
        return QStringLiteral("–");
    }
    return lowest == highest ? QString::number(lowest)
                             : QStringLiteral("%1–%2").arg(lowest).arg(highest);
}

// Zero seconds shows a dash instead of dividing by zero. For example, 18.52 km in 3600 s is 10
// nautical miles in one hour, shown as "10.0".
QString meanSpeed(double km, qint64 seconds)
{
    return seconds > 0
               ? QString::number(km / kmPerNauticalMile / (double(seconds) / 3600.0), 'f', 1)
               : QStringLiteral("–");
}

// The print rules shrink the text, cap the map's height and keep headings with what follows, so
// the page lays out on A4.
const char* style = R"(
@page { size: A4; margin: 12mm; }
body { font-family: "Liberation Sans", Arial, sans-serif; font-size: 10.5pt; color: #222;
       max-width: 190mm; margin: 0 auto; }
h1 { font-size: 17pt; margin: 0 0 2mm; }
h2 { font-size: 12.5pt; margin: 5mm 0 2mm; border-bottom: 1px solid #999; }
p.summary { margin: 0 0 3mm; }
svg.map { width: 100%; height: auto; border: 1px solid #888; display: block; }
svg { max-width: 100%; height: auto; }
.legend span { margin-right: 5mm; white-space: nowrap; }
.swatch { display: inline-block; width: 18px; height: 4px; vertical-align: middle; margin-right: 2mm; }
.dot { display: inline-block; width: 9px; height: 9px; border-radius: 50%; vertical-align: middle; margin-right: 2mm; }
table { border-collapse: collapse; width: 100%; margin-bottom: 2mm; }
th, td { border: 1px solid #bbb; padding: 0.6mm 2mm; text-align: left; }
th { background: #eee; }
td.number, th.number { text-align: right; }
tr.total td { font-weight: bold; background: #f6f6f6; }
tr.unknown td { background: #fde0dc; }
td.scientific { font-style: italic; }
figure { margin: 0 0 3mm; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-weight: bold; margin-bottom: 1mm; }
div.pair { display: flex; gap: 4mm; align-items: flex-start; }
div.pair figure { flex: 1 1 0; min-width: 0; }
div.pair svg { width: 100%; }
ul.findings { padding-left: 5mm; margin: 0; }
li.error { color: #a50f15; }
footer { margin-top: 6mm; border-top: 1px solid #999; padding-top: 2mm; font-size: 8.5pt; color: #555; }
@media print {
  body { font-size: 9pt; }
  h2 { break-after: avoid; page-break-after: avoid; margin-top: 3mm; }
  svg.map { max-height: 105mm; width: auto; max-width: 100%; }
  tr { break-inside: avoid; page-break-inside: avoid; }
}
)";

} // namespace

QString DayReportHtml::hoursAndMinutes(qint64 seconds)
{
    // Rounds to the nearest minute before splitting into hours and minutes. For example, 3929 s
    // gives (3929 + 30) / 60 = 65 minutes, "1:05"; 90 s gives "0:02" and 89 s gives "0:01".
    const qint64 minutes = (seconds + 30) / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool DayReportHtml::isKnown(const Content& content, const QString& code)
{
    // With a valid-species set, the code is matched upper-cased, so "xy" matches a set holding
    // "XY". With an empty set, the names list alone decides.
    return content.validSpecies.isEmpty() ? content.names->holds(code)
                                          : content.validSpecies.contains(code.toUpper());
}

QString DayReportHtml::document(const Content& content)
{
    const DayReportData& data = *content.data;
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta "
                                  "charset=\"utf-8\"><title>Day report %1</title><style>")
                       .arg(escaped(data.date));
    // The stylesheet is placed inside the page, so the saved file displays and prints without any
    // other files.
    html += QLatin1String(style);
    html +=
        QStringLiteral("</style></head><body>\n<h1>Day report %1</h1>\n").arg(escaped(data.date));
    // The footer at the end names the version, the absolute database path and the time the page
    // was made.
    html += header(data);
    html += summary(content);
    html += QStringLiteral("<figure>") + content.mapSvg + legend() + QStringLiteral("</figure>\n");
    html += QStringLiteral("<h2>Effort</h2>\n") + effortTable(data);
    html += QStringLiteral("<h2>Species</h2>\n") + speciesTable(content);
    html += charts(content);
    html += QStringLiteral("<h2>Comments</h2>\n") + comments(data);
    html += QStringLiteral("<h2>Data checks</h2>\n") + findings(content);
    html +=
        QStringLiteral("<footer>Made by Pelagrin %1 from %2 on %3.</footer>\n")
            .arg(escaped(content.version), escaped(content.databaseFile), escaped(content.madeAt));
    return html + QStringLiteral("</body></html>\n");
}

QString DayReportHtml::legend()
{
    // Each legend key is an empty i element coloured inline with DayReportMap's own colour
    // constants, so the legend and the map agree. cls picks the bar or the round dot style from
    // the stylesheet.
    const auto swatch = [](const QColor& colour, const QString& cls, const QString& text) {
        return QStringLiteral("<span><i class=\"%1\" style=\"background:%2\"></i>%3</span>")
            .arg(cls, colour.name(), text);
    };
    return QStringLiteral("<div class=\"legend\">") +
           swatch(DayReportMap::onEffortColour, QStringLiteral("swatch"),
                  QStringLiteral("on transect")) +
           swatch(DayReportMap::offEffortColour, QStringLiteral("swatch"),
                  QStringLiteral("off transect")) +
           swatch(DayReportMap::sightingColour, QStringLiteral("dot"),
                  QStringLiteral("sightings, sized by count")) +
           swatch(DayReportMap::areaColour, QStringLiteral("swatch"),
                  QStringLiteral("survey areas")) +
           QStringLiteral("</div>");
}

QString DayReportHtml::header(const DayReportData& data)
{
    // An empty list reads "none given"; otherwise the names are joined with commas and escaped
    // together.
    const auto listed = [](const QStringList& names) {
        return names.isEmpty() ? QStringLiteral("none given")
                               : escaped(names.join(QStringLiteral(", ")));
    };
    return QStringLiteral("<p class=\"header\">Trip: %1. Vessel: %2. Observers: %3.</p>\n")
        .arg(listed(data.trips), listed(data.vessels), listed(data.observers));
}

QString DayReportHtml::comments(const DayReportData& data)
{
    if (data.comments.isEmpty()) {
        return QStringLiteral("<p>No comments.</p>\n");
    }
    QString html = QStringLiteral("<table class=\"comments\"><tr><th>Time</th><th>Species</th>"
                                  "<th>Comment</th></tr>\n");
    for (const DayReportData::Comment& comment : data.comments) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>\n")
                    .arg(escaped(comment.time), escaped(comment.species), escaped(comment.text));
    }
    return html + QStringLiteral("</table>\n");
}

QString DayReportHtml::summary(const Content& content)
{
    const DayReportData& data = *content.data;
    // Individuals are summed from the raw sightings, so a missing count, stored as 0, adds
    // nothing. The species figure counts distinct codes, the empty code included.
    qint64 individuals = 0;
    for (const DayReportData::Sighting& sighting : data.sightings) {
        individuals += sighting.count;
    }
    return QStringLiteral("<p class=\"summary\">From %1 to %2: %3 rows, %4 sightings of %5 "
                          "individuals (%6 species codes); %7 km on transect in %8 h.</p>\n")
        .arg(SvgChart::clock(data.firstMinute), SvgChart::clock(data.lastMinute))
        .arg(data.rows)
        .arg(data.sightings.size())
        .arg(individuals)
        .arg(data.speciesTallies().size())
        .arg(km(data.effortKm()), hoursAndMinutes(data.effortSeconds()));
}

QString DayReportHtml::effortTable(const DayReportData& data)
{
    QString html = QStringLiteral(
        "<table class=\"effort\"><tr><th>Transect</th><th class=\"number\">Time on effort "
        "(h:mm)</th><th class=\"number\">Sailed on effort (km)</th><th class=\"number\">Mean "
        "speed (kn)</th><th>Beaufort</th></tr>\n");
    // lowest starts at -1 to mean none seen yet, and only transects with a Beaufort take part. For
    // example, transects at 2–3, at none, and at 4–5 give a total of "2–5".
    int lowest = -1;
    int highest = -1;
    for (const DayReportData::Effort& effort : data.effort) {
        html += QStringLiteral("<tr>") +
                cell(effort.transect.isEmpty() ? QStringLiteral("(none)") : effort.transect) +
                cell(hoursAndMinutes(effort.seconds), QStringLiteral("number")) +
                cell(km(effort.km), QStringLiteral("number")) +
                cell(meanSpeed(effort.km, effort.seconds), QStringLiteral("number")) +
                cell(beaufortRange(effort.beaufortLowest, effort.beaufortHighest)) +
                QStringLiteral("</tr>\n");
        if (effort.beaufortLowest >= 0) {
            lowest = lowest < 0 ? effort.beaufortLowest : std::min(lowest, effort.beaufortLowest);
            highest = std::max(highest, effort.beaufortHighest);
        }
    }
    // With no transects the loop added no rows, and the header-only table is replaced by a
    // sentence, so no total row appears.
    if (data.effort.isEmpty()) {
        return QStringLiteral("<p>No effort on transect this day.</p>\n");
    }
    // The total mean speed is the summed kilometres over the summed seconds, not an average of the
    // rows' speeds.
    html += QStringLiteral("<tr class=\"total\">") + cell(QStringLiteral("All")) +
            cell(hoursAndMinutes(data.effortSeconds()), QStringLiteral("number")) +
            cell(km(data.effortKm()), QStringLiteral("number")) +
            cell(meanSpeed(data.effortKm(), data.effortSeconds()), QStringLiteral("number")) +
            cell(beaufortRange(lowest, highest)) + QStringLiteral("</tr>\n");
    return html + QStringLiteral("</table>\n");
}

QString DayReportHtml::speciesTable(const Content& content)
{
    const QList<DayReportData::SpeciesTally> tallies = content.data->speciesTallies();
    if (tallies.isEmpty()) {
        return QStringLiteral("<p>No sightings this day.</p>\n");
    }
    QString html = QStringLiteral(
        "<table class=\"species\"><tr><th>Code</th><th>Common name</th><th>Scientific "
        "name</th><th class=\"number\">Records</th><th class=\"number\">Individuals</th></tr>\n");
    for (const DayReportData::SpeciesTally& tally : tallies) {
        // Being known and the name lookup are separate. An unknown code gets a highlighted row and
        // "unknown code", yet its scientific name is still shown as the names return it.
        const bool known = isKnown(content, tally.code);
        const SpeciesNames::Names names = content.names->of(tally.code);
        html += known ? QStringLiteral("<tr>") : QStringLiteral("<tr class=\"unknown\">");
        html += cell(tally.code.isEmpty() ? QStringLiteral("(empty)") : tally.code) +
                cell(known ? names.common : QStringLiteral("unknown code")) +
                cell(names.scientific, QStringLiteral("scientific")) +
                cell(QString::number(tally.records), QStringLiteral("number")) +
                cell(QString::number(tally.individuals), QStringLiteral("number")) +
                QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString DayReportHtml::charts(const Content& content)
{
    const DayReportData& data = *content.data;
    QList<SvgChart::Bar> hours;
    // Makes one bar per clock hour, from the first row's hour to the last row's, inclusive. For
    // example, firstMinute 370 (06:10) and lastMinute 905 (15:05) give bars 6 to 15, ten in all.
    for (int hour = data.firstMinute / 60; hour <= data.lastMinute / 60; ++hour) {
        hours.append({QString::number(hour), 0});
    }
    for (const DayReportData::Sighting& sighting : data.sightings) {
        // The hour is read from the first two characters of "hh:mm:ss". A sighting at "09:12:00"
        // lands at index 9 − 6 = 3, and hours outside the bars are skipped.
        const int index = sighting.time.left(2).toInt() - data.firstMinute / 60;
        if (index >= 0 && index < hours.size()) {
            hours[index].value += 1;
        }
    }
    QList<SvgChart::Bar> species;
    for (const DayReportData::SpeciesTally& tally : data.speciesTallies()) {
        // Tallies arrive ranked by individuals, so this keeps the first chartedSpecies of them.
        if (species.size() < chartedSpecies) {
            species.append({tally.code, double(tally.individuals)});
        }
    }
    QList<SvgChart::Step> beaufort;
    SvgChart::Band port{QStringLiteral("Port"), {}};
    SvgChart::Band starboard{QStringLiteral("Starboard"), {}};
    // Each change of conditions becomes one step on the Beaufort line and one step in each side's
    // band, all at the same minute.
    for (const DayReportData::Conditions& conditions : data.conditions) {
        beaufort.append({conditions.minute, double(conditions.beaufort)});
        port.steps.append({conditions.minute, conditions.port});
        starboard.steps.append({conditions.minute, conditions.starboard});
    }
    QString html = QStringLiteral("<h2>Charts</h2>\n<div class=\"pair\">");
    html += QStringLiteral("<figure><figcaption>Sightings per hour (local time)</figcaption>") +
            SvgChart::columns(hours, QStringLiteral("sightings"), QStringLiteral("#e6550d"),
                              pairWidth) +
            QStringLiteral("</figure>\n");
    html += QStringLiteral("<figure><figcaption>Individuals per species (the %1 most)"
                           "</figcaption>")
                .arg(chartedSpecies) +
            SvgChart::rows(species, QStringLiteral("#3182bd"), pairWidth) +
            QStringLiteral("</figure></div>\n");
    html += QStringLiteral("<figure><figcaption>Beaufort and conditions over the day"
                           "</figcaption>") +
            SvgChart::steps(beaufort, data.firstMinute, data.lastMinute, 6,
                            QStringLiteral("Beaufort"), {port, starboard}) +
            QStringLiteral("</figure>\n");
    return html;
}

QString DayReportHtml::findings(const Content& content)
{
    if (content.findings.isEmpty()) {
        return QStringLiteral("<p>No findings.</p>\n");
    }
    QString html = QStringLiteral("<p>%1.</p>\n<ul class=\"findings\">")
                       .arg(DataCheck::summaryOf(content.findings).toHtmlEscaped());
    // Lists at most listedFindings findings, in the order given. For example, with 27 findings, 20
    // are listed and the note below counts 7 more.
    for (qsizetype i = 0; i < content.findings.size() && i < listedFindings; ++i) {
        const DataCheck::Finding& finding = content.findings.at(i);
        html += QStringLiteral("<li class=\"%1\">%2</li>\n")
                    .arg(finding.level == DataCheck::Level::Error ? QStringLiteral("error")
                                                                  : QStringLiteral("warning"),
                         escaped(finding.line()));
    }
    html += QStringLiteral("</ul>\n");
    if (content.findings.size() > listedFindings) {
        // The note points to the command-line check for the same date, which lists every finding.
        html += QStringLiteral("<p>... and %1 more: <code>pelagrin-data check --date %2</code> "
                               "lists them all.</p>\n")
                    .arg(content.findings.size() - listedFindings)
                    .arg(content.data->date);
    }
    return html;
}
