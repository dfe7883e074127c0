/*
 * Writes a double with the fewest digits that read back to it: to_chars gives those digits in
 * scientific form, which are split into digits and exponent, laid out both plain and with an
 * exponent, and the shorter kept. Zero, NaN and infinities are handled apart.
 */
#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// "d.ddde+XX" split into its digits and its decimal exponent.
struct Digits
{
    QByteArray digits;
    int exponent = 0;
};

Digits scientificDigits(double magnitude)
{
    char buffer[64];
    // Scientific format without a precision gives the shortest digits that round-trip.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific);
    const QByteArrayView text(buffer, written.ptr - buffer);
    const qsizetype e = text.indexOf('e');
    Digits parts;
    for (const char c : text.first(e)) {
        if (c != '.') {
            parts.digits += c;
        }
    }
    // The exponent text after 'e' keeps its sign, which atoi reads.
    parts.exponent = std::atoi(text.sliced(e + 1).toByteArray().constData());
    return parts;
}

QByteArray plainForm(const Digits& parts)
{
    const qsizetype count = parts.digits.size();
    const int e = parts.exponent;
    if (e < 0) {
        // Digits "125" with exponent -3 give "0.00125".
        return "0." + QByteArray(-e - 1, '0') + parts.digits;
    }
    if (count <= e + 1) {
        // Digits "12" with exponent 3 give "1200".
        return parts.digits + QByteArray(e + 1 - count, '0');
    }
    // Digits "125" with exponent 1 give "12.5".
    return parts.digits.first(e + 1) + '.' + parts.digits.sliced(e + 1);
}

QByteArray exponentForm(const Digits& parts)
{
    QByteArray text = parts.digits.first(1);
    if (parts.digits.size() > 1) {
        text += '.' + parts.digits.sliced(1);
    }
    const QByteArray power = QByteArray::number(std::abs(parts.exponent));
    // The exponent has at least two digits: exponent 5 gives "e+05".
    return text + (parts.exponent < 0 ? "e-" : "e+") + (power.size() < 2 ? "0" : "") + power;
}

} // namespace

QByteArray NumberText::shortest(double value)
{
    // Negative zero compares equal to zero and is written "0" too.
    if (value == 0) {
        return "0";
    }
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    const Digits parts = scientificDigits(std::fabs(value));
    const QByteArray plain = plainForm(parts);
    const QByteArray withExponent = exponentForm(parts);
    // The plain form wins a tie: 1200 stays "1200" rather than "1.2e+03", while 1e20 becomes
    // "1e+20".
    const QByteArray& text = withExponent.size() < plain.size() ? withExponent : plain;
    return value < 0 ? '-' + text : text;
}
