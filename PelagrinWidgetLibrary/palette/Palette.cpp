/*
 * Builds the palette from one table of roles, each with one colour string per scheme, and serves
 * it in two ways. The static roles and colour look up the table directly. A Palette instance,
 * being a QQmlPropertyMap, holds one entry per role for its current scheme, which QML reads by
 * name. fill rewrites every entry through colour, so the map and the static lookup give the same
 * answers, and setScheme calls fill before it announces the change. The scheme's position in
 * PaletteSteps::schemes() serves both as the table column and as the tile filter.
 */
#include "Palette.h"

#include "PaletteSteps.h"

#include <array>
#include <QVariant>

namespace {

// One row of the table: a role's name and its colour string in each scheme, as QColor parses them.
// Eight-digit entries such as areaFill's carry alpha first (#AARRGGBB).
struct Role
{
    // Latin-1 text; it becomes both the property name in the map and the key that colour matches.
    const char* name;
    // Day, Dusk, Night; nullptr where the style's own colour stays.
    std::array<const char*, 3> colours;
};

// Every role in the three schemes. Dusk keeps every channel at or below mid-grey
// (0x80); Night has no green or blue at all and no red above 0xd0.
const std::array roleTable = {
    // Text and lines of the views.
    Role{"text", {"black", "#808080", "#b00000"}},
    Role{"textDisabled", {"grey", "#5a5a5a", "#580000"}},
    Role{"separator", {"white", "#505050", "#3a0000"}},
    Role{"border", {"grey", "#555555", "#400000"}},
    Role{"focusBorder", {"blue", "#5a6e8a", "#c00000"}},
    // The observation and survey forms.
    Role{"formBackground", {"lightblue", "#26303a", "#140000"}},
    Role{"formHeading", {"#cde7f0", "#33404a", "#240000"}},
    Role{"recentBackground", {"lightgreen", "#2a3a2a", "#100000"}},
    Role{"listHighlight", {"lightsteelblue", "#3a4e66", "#300000"}},
    Role{"fieldBackground", {"white", "#2a2a2a", "#0a0000"}},
    Role{"fieldBorder", {"darkgrey", "#555555", "#400000"}},
    Role{"fieldText", {"black", "#808080", "#b00000"}},
    Role{"fieldAcceptable", {"lightgreen", "#345434", "#240000"}},
    Role{"fieldUnacceptable", {"pink", "#6a3a48", "#5c0000"}},
    Role{"fieldAlert", {"red", "#7a3030", "#6a0000"}},
    Role{"alertText", {"red", "#8a4a4a", "#c00000"}},
    Role{"alertBorder", {"darkred", "#6a2a2a", "#600000"}},
    // Buttons and panels drawn by the views.
    Role{"panel", {"lightgrey", "#3a3a3a", "#1e0000"}},
    Role{"panelHover", {"#c3c3c3", "#454545", "#2a0000"}},
    Role{"panelDown", {"darkgrey", "#505050", "#360000"}},
    Role{"panelReleased", {"#e3e3e3", "#3a3a3a", "#1e0000"}},
    Role{"radioFace", {"white", "#2a2a2a", "#0a0000"}},
    Role{"radioFaceDown", {"#eeeeee", "#3a3a3a", "#1e0000"}},
    Role{"radioMark", {"grey", "#707070", "#900000"}},
    Role{"radioMarkDown", {"darkgrey", "#808080", "#b00000"}},
    Role{"tooltip", {"yellow", "#5a5a30", "#200000"}},
    Role{"tooltipRequired", {"red", "#7a3030", "#500000"}},
    Role{"tooltipBorder", {"grey", "#555555", "#400000"}},
    Role{"tooltipRequiredBorder", {"darkred", "#6a2a2a", "#700000"}},
    Role{"helpBackground", {"#dddddd", "#2e2e2e", "#0c0000"}},
    // The review grid.
    Role{"gridCell", {"lightgrey", "#333333", "#140000"}},
    Role{"gridSelected", {"steelblue", "#3a4e66", "#460000"}},
    Role{"gridHeader", {"darkgrey", "#474747", "#280000"}},
    // The status line and the indicators of the tool bar.
    Role{"good", {"#55ff55", "#3a6a3a", "#1c0000"}},
    Role{"bad", {"#ff5555", "#7a3030", "#580000"}},
    Role{"indicatorText", {"black", "#101010", "#c00000"}},
    Role{"statusNormal", {"lightgrey", "#333333", "#140000"}},
    Role{"statusWarning", {"orange", "#7a5a2a", "#3c0000"}},
    Role{"statusError", {"#cc0000", "#7a2a2a", "#6a0000"}},
    Role{"statusText", {"black", "#808080", "#b00000"}},
    Role{"statusErrorText", {"white", "#808080", "#d00000"}},
    Role{"speedFromGps", {"green", "#4a7a4a", "#b00000"}},
    Role{"speedCalculated", {"yellow", "#7a7a3a", "#700000"}},
    Role{"speedNone", {"black", "#808080", "#500000"}},
    // The shared tool-bar buttons.
    Role{"toolText", {"#1c2b36", "#808080", "#b00000"}},
    Role{"toolTextDisabled", {"#8a949b", "#555555", "#500000"}},
    Role{"toolFace", {"#f4f6f8", "#333333", "#140000"}},
    Role{"toolHover", {"#e6ecf0", "#3d3d3d", "#200000"}},
    Role{"toolDown", {"#c4ced6", "#4a4a4a", "#300000"}},
    Role{"toolFocus", {"#2f6ea5", "#5a6e8a", "#c00000"}},
    Role{"toolBorder", {"#9aa7b1", "#555555", "#400000"}},
    // The map and what is drawn over it.
    Role{"mapBackground", {"blue", "#1e2a3a", "#000000"}},
    Role{"mapButton", {"#e3e3e3", "#3a3a3a", "#1e0000"}},
    Role{"mapButtonDown", {"darkgrey", "#505050", "#360000"}},
    Role{"vessel", {"yellow", "#80803a", "#d00000"}},
    Role{"centreRing", {"yellow", "#80803a", "#c00000"}},
    Role{"areaPoint", {"blue", "#4a5a80", "#700000"}},
    Role{"areaLine", {"red", "#804040", "#800000"}},
    Role{"areaFill", {"#6400ff00", "#643a6a3a", "#64500000"}},
    Role{"track", {"red", "#804040", "#d00000"}},
    Role{"sightingValid", {"lightgreen", "#4a704a", "#240000"}},
    Role{"sightingInvalid", {"pink", "#80506a", "#500000"}},
    Role{"sightingHover", {"steelblue", "#4a6080", "#900000"}},
    Role{"sightingPressed", {"white", "#808080", "#d00000"}},
    Role{"sightingText", {"black", "#101010", "#c00000"}},
    Role{"sightingHoverText", {"white", "#808080", "#000000"}},
    Role{"bufferFill", {"#44ff0000", "#447a3030", "#44600000"}},
    Role{"bufferLine", {"red", "#7a3030", "#c00000"}},
    Role{"labelBackground", {"#ccffffff", "#cc2a2a2a", "#cc100000"}},
    Role{"labelText", {"black", "#808080", "#b00000"}},
    Role{"labelOutline", {"white", "#1e1e1e", "#000000"}},
    Role{"overlay", {"#46a2da", "#3a5a70", "#500000"}},
    Role{"overlayHover", {"magenta", "#7a4a7a", "#b00000"}},
    // The tile-preparation tool.
    Role{"prepBar", {"#333333", "#2a2a2a", "#100000"}},
    Role{"prepBarText", {"white", "#808080", "#b00000"}},
    Role{"prepAccent", {"#00aaff", "#4a6a80", "#900000"}},
    Role{"prepSelection", {"blue", "#5a78a8", "#b00000"}},
    Role{"prepPage", {"#f9f9f9", "#2a2a2a", "#0c0000"}},
    Role{"prepVeil", {"#aaeeeeee", "#aa2a2a2a", "#aa100000"}},
    Role{"prepNotice", {"#e6333333", "#e6202020", "#e6100000"}},
    Role{"prepNoticeBorder", {"#ff5050", "#8a3a3a", "#900000"}},
    Role{"prepEditor", {"#f0f0f0", "#2a2a2a", "#0c0000"}},
    // The Qt Quick Controls palette of the windows (dialogs, menus, pop-ups, fields).
    Role{"controlsWindow", {nullptr, "#262626", "#000000"}},
    Role{"controlsWindowText", {nullptr, "#808080", "#b00000"}},
    Role{"controlsBase", {nullptr, "#2a2a2a", "#0a0000"}},
    Role{"controlsAlternateBase", {nullptr, "#303030", "#100000"}},
    Role{"controlsText", {nullptr, "#808080", "#b00000"}},
    Role{"controlsButton", {nullptr, "#3a3a3a", "#1e0000"}},
    Role{"controlsButtonText", {nullptr, "#808080", "#b00000"}},
    Role{"controlsBrightText", {nullptr, "#808080", "#c00000"}},
    Role{"controlsLight", {nullptr, "#4a4a4a", "#300000"}},
    Role{"controlsMidlight", {nullptr, "#404040", "#240000"}},
    Role{"controlsMid", {nullptr, "#555555", "#400000"}},
    Role{"controlsDark", {nullptr, "#6a6a6a", "#600000"}},
    Role{"controlsShadow", {nullptr, "#000000", "#000000"}},
    Role{"controlsHighlight", {nullptr, "#4a5a6e", "#500000"}},
    Role{"controlsHighlightedText", {nullptr, "#808080", "#c00000"}},
    Role{"controlsToolTipBase", {nullptr, "#333333", "#140000"}},
    Role{"controlsToolTipText", {nullptr, "#808080", "#b00000"}},
    Role{"controlsPlaceholderText", {nullptr, "#5a5a5a", "#580000"}},
    Role{"controlsLink", {nullptr, "#5a6e8a", "#900000"}},
};

} // namespace

// Passing this as the first argument uses QQmlPropertyMap's constructor for subclasses, which lets
// the subclass's own properties, scheme and tileFilter, work from QML.
Palette::Palette(QObject* parent) : QQmlPropertyMap(this, parent), m_scheme(PaletteSteps::day)
{
    // Every role is inserted at once, so QML finds all names defined from the start.
    fill();
}

QStringList Palette::roles()
{
    // The result is built fresh on each call from the table.
    QStringList names;
    for (const Role& role : roleTable) {
        names << QString::fromLatin1(role.name);
    }
    return names;
}

QColor Palette::colour(const QString& scheme, const QString& role)
{
    // The scheme's index selects the column of colours, so this relies on schemes() listing the
    // schemes in the same order as each row's three entries.
    const qsizetype column = PaletteSteps::schemes().indexOf(scheme);
    if (column < 0) {
        // An unknown scheme gives an invalid colour, the same answer as a role the style keeps.
        return {};
    }
    // A linear scan with an exact, case-sensitive match; an unknown role also ends with an invalid
    // colour.
    for (const Role& entry : roleTable) {
        if (role == QLatin1String(entry.name)) {
            const char* colour = entry.colours.at(size_t(column));
            // A nullptr entry, which only the controls rows have and only in Day, becomes an
            // invalid QColor.
            return colour ? QColor(QString::fromLatin1(colour)) : QColor();
        }
    }
    return {};
}

void Palette::setScheme(const QString& scheme)
{
    // Setting the current scheme again neither refills nor signals, and a name outside schemes()
    // is ignored.
    if (scheme == m_scheme || !PaletteSteps::schemes().contains(scheme)) {
        return;
    }
    m_scheme = scheme;
    // The entries are refilled before the signal, so handlers of schemeChanged already read the
    // new colours.
    fill();
    emit schemeChanged();
}

int Palette::tileFilter() const
{
    // setScheme stores only names found in schemes(), so after a change this index is the position
    // of a listed scheme.
    return int(PaletteSteps::schemes().indexOf(m_scheme));
}

void Palette::fill()
{
    // Every role is written on each fill, including those now undefined, so no colour from the
    // previous scheme remains.
    for (const Role& role : roleTable) {
        const QString name = QString::fromLatin1(role.name);
        // Going through colour keeps the map consistent with the static lookup for the same scheme
        // and role.
        const QColor colour = Palette::colour(m_scheme, name);
        // An invalid colour reaches the views as undefined: the style's own stays.
        insert(name, colour.isValid() ? QVariant(colour) : QVariant());
    }
}
