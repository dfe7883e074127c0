/*
 * Checks the settings fields' texts with anchored regular expressions and then converts them. A
 * rule yields a number only when both the pattern and the conversion succeed.
 */
#include "InputRules.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

std::optional<int> matchingNumber(const QString& text, const QRegularExpression& pattern)
{
    // The pattern decides the form. toInt still refuses values beyond int, so "99999999999"
    // matches but yields nothing.
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt; // too long for a number: refused
}

} // namespace

std::optional<int> InputRules::wholeNumberFromOne(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[1-9][0-9]*$"));
    return matchingNumber(text, pattern);
}

std::optional<int> InputRules::digits(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return matchingNumber(text, pattern);
}

bool InputRules::isIpv4Address(const QString& text)
{
    static const QRegularExpression part(QStringLiteral("^[0-9]{1,3}$"));
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& number : parts) {
        // The digit pattern refuses the signs that toInt would accept. Parts such as "256" or
        // "999" pass the pattern but are refused by the bound, while "007" is accepted.
        if (!part.match(number).hasMatch() || number.toInt() > 255) {
            return false;
        }
    }
    return true;
}

std::optional<int> InputRules::networkPort(const QString& text)
{
    // Built on the from-one rule, so "0" and "080" are refused before the upper bound is checked.
    const std::optional<int> port = wholeNumberFromOne(text);
    return port && *port <= 65535 ? port : std::nullopt;
}
