#pragma once

#include <QString>
#include <QUrl>

// The tile service the tool downloads from and browses: a URL template with "{z}", "{y}"
// and "{x}" in it. By default the public national-map topographic service; a setting,
// the environment variable PELAGRIN_TILE_SERVICE or the command line names another
// (the command line first, then the environment, then the setting).
class TileService
{
public:
    static const QString defaultTemplate;
    static constexpr const char* environmentVariable = "PELAGRIN_TILE_SERVICE";
    static constexpr const char* settingKey = "tileService";
    static const QByteArray userAgent;

    explicit TileService(const QString& urlTemplate = defaultTemplate);

    // The template chosen by command line, environment and setting, in that order.
    static QString chosenTemplate(const QString& commandLine = QString());
    // Whether a template names an http(s) URL with all three place holders.
    static bool isValidTemplate(const QString& urlTemplate);

    QString urlTemplate() const { return m_template; }
    // Whom the tiles are owed to, as an MBTiles file's attribution says it: the national
    // map for the default service, otherwise the service's host.
    QString attribution() const;
    QUrl urlOf(int zoom, int column, int row) const;

private:
    QString m_template;
};
