/*
 * Checks and normalises a dataset description. fromJson reads six string members and problem
 * reports the first one that is missing or malformed. licenseOf maps the licence text to one of
 * two keys, which licenseName and licenseUrl turn into a full name and a link. toJson writes the
 * same six members back.
 */
#include "DwcaDescription.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString cc0 = QStringLiteral("CC0-1.0");
const QString ccBy = QStringLiteral("CC-BY-4.0");

} // namespace

QString DwcaDescription::licenseOf(const QString& text)
{
    // The text is upper-cased and each run of blanks or underscores becomes one hyphen: " cc by
    // 4.0 " gives "CC-BY-4.0", and "cc0_1.0" gives "CC0-1.0".
    QString key = text.trimmed().toUpper();
    key.replace(QRegularExpression(QStringLiteral("[\\s_]+")), QStringLiteral("-"));
    if (key == QLatin1String("CC0") || key == QLatin1String("CC0-1.0")) {
        return cc0;
    }
    if (key == QLatin1String("CC-BY-4.0") || key == QLatin1String("CC-BY")) {
        return ccBy;
    }
    // Any other licence gives an empty string, which problem takes as refused.
    return QString();
}

QString DwcaDescription::problem() const
{
    // Members are checked in this order and only the first empty one is named; a member of blanks
    // alone counts as empty.
    const std::pair<const QString*, const char*> required[] = {
        {&title, "the title"},
        {&abstract, "the abstract"},
        {&contactName, "the contact name"},
        {&contactEmail, "the contact e-mail"},
        {&citation, "the citation"}};
    for (const auto& [value, name] : required) {
        if (value->trimmed().isEmpty()) {
            return QStringLiteral("%1 is empty").arg(QLatin1String(name));
        }
    }
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!email.match(contactEmail.trimmed()).hasMatch()) {
        return QStringLiteral("the contact e-mail \"%1\" is no e-mail address").arg(contactEmail);
    }
    if (licenseOf(license).isEmpty()) {
        return QStringLiteral("the licence \"%1\" is neither CC0-1.0 nor CC-BY-4.0").arg(license);
    }
    return QString();
}

QString DwcaDescription::licenseName() const
{
    // Only a licence that maps to CC0 gets the CC0 name; every other text, the empty one included,
    // gets the CC-BY name.
    return licenseOf(license) == cc0
               ? QStringLiteral("Creative Commons Zero v1.0 Universal")
               : QStringLiteral("Creative Commons Attribution 4.0 International");
}

QString DwcaDescription::licenseUrl() const
{
    return licenseOf(license) == cc0
               ? QStringLiteral("https://creativecommons.org/publicdomain/zero/1.0/legalcode")
               : QStringLiteral("https://creativecommons.org/licenses/by/4.0/legalcode");
}

std::optional<DwcaDescription> DwcaDescription::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parsed);
    if (!document.isObject()) {
        *error = parsed.error != QJsonParseError::NoError
                     ? QStringLiteral("not JSON: ") + parsed.errorString()
                     : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject o = document.object();
    // A missing or non-string member reads as an empty string, which problem then reports.
    DwcaDescription d{o.value("title").toString(),       o.value("abstract").toString(),
                      o.value("contactName").toString(), o.value("contactEmail").toString(),
                      o.value("license").toString(),     o.value("citation").toString()};
    *error = d.problem();
    if (!error->isEmpty()) {
        return std::nullopt;
    }
    // The licence is stored as its key, so "cc by" read in is held as "CC-BY-4.0".
    d.license = licenseOf(d.license);
    return d;
}

QByteArray DwcaDescription::toJson() const
{
    // The licence is written as held, which after fromJson is the normalised key.
    return QJsonDocument(QJsonObject{{"title", title},
                                     {"abstract", abstract},
                                     {"contactName", contactName},
                                     {"contactEmail", contactEmail},
                                     {"license", license},
                                     {"citation", citation}})
        .toJson();
}
