/*
 * Turns a URL template into tile URLs, and picks the template from the command line, the
 * environment or the settings.
 */
#include "TileService.h"

#include <QSettings>

const QString TileService::defaultTemplate = QStringLiteral(
    "https://basemap.nationalmap.gov/arcgis/rest/services/USGSTopo/MapServer/tile/{z}/{y}/{x}");
const QByteArray TileService::userAgent = QByteArrayLiteral("Mozilla/5.0 (PelagrinPrep/3.0)");

TileService::TileService(const QString& urlTemplate) : m_template(urlTemplate) {}

// An empty value at one level falls through to the next, so an empty command-line argument or an
// empty variable acts as if absent.
QString TileService::chosenTemplate(const QString& commandLine)
{
    if (!commandLine.isEmpty()) {
        return commandLine;
    }
    const QString environment = qEnvironmentVariable(environmentVariable);
    if (!environment.isEmpty()) {
        return environment;
    }
    // QSettings() finds the organization and application names set at the start of main.
    return QSettings().value(QLatin1String(settingKey), defaultTemplate).toString();
}

bool TileService::isValidTemplate(const QString& urlTemplate)
{
    // Validity is checked on the URL built for tile 0/0/0. For example, "tiles/{z}/{y}/{x}" has
    // all three placeholders but no http(s) scheme or host, so it is refused.
    const QUrl url(TileService(urlTemplate).urlOf(0, 0, 0));
    return urlTemplate.contains("{z}") && urlTemplate.contains("{y}") &&
           urlTemplate.contains("{x}") && url.isValid() &&
           (url.scheme() == "https" || url.scheme() == "http") && !url.host().isEmpty();
}

QString TileService::attribution() const
{
    // Only an exact match with the default template gets the named attribution; any other template
    // is credited to its host.
    if (m_template == defaultTemplate) {
        return QStringLiteral("USGS The National Map");
    }
    return urlOf(0, 0, 0).host();
}

QUrl TileService::urlOf(int zoom, int column, int row) const
{
    QString url = m_template;
    url.replace("{z}", QString::number(zoom))
        .replace("{y}", QString::number(row))
        .replace("{x}", QString::number(column));
    return QUrl(url);
}
