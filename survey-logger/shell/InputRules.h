#pragma once

#include <optional>
#include <QString>

// What the settings fields accept. Each rule returns the value the text stands for,
// or nothing when the text is not acceptable (empty text included).
class InputRules
{
public:
    // A whole number from 1, without a leading zero ("10", not "010" or "0").
    static std::optional<int> wholeNumberFromOne(const QString& text);
    // One or more decimal digits, 0 included.
    static std::optional<int> digits(const QString& text);
    // Four dot-separated numbers from 0 to 255.
    static bool isIpv4Address(const QString& text);
    // A network port: a whole number from 1 to 65535, without a leading zero.
    static std::optional<int> networkPort(const QString& text);
};
