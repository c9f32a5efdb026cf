// Rendering a value by its format: choosing the section, numbers by their placeholders.
#include "sheetserver/number_format.h"

#include "sheetserver/format_date.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sheetserver {
namespace {

constexpr double kExactWholeLimit = 9007199254740992.0; // 2^53

bool IsDigitString(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.empty();
}

// The digits of x >= 0 rounded to `decimals` places, as a spreadsheet rounds: from its 15
// significant digits, halves away from zero.
void DecimalDigits(double x, int decimals, std::string& whole, std::string& fraction) {
    whole = "0";
    fraction.assign(static_cast<std::size_t>(decimals), '0');
    if (x == 0)
        return;
    if (x < kExactWholeLimit && x == std::trunc(x)) { // in full, as General writes it
        char buffer[24];
        whole.assign(buffer,
                     static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.0f", x)));
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.14e", x); // d.dddddddddddddde+XX
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 14);
    const int exponent = std::atoi(buffer + 17);
    // digits[0] has the place value 10^exponent; keep those down to 10^-decimals.
    const long long keep = static_cast<long long>(exponent) + 1 + decimals;
    if (keep < 0)
        return;
    bool up = false;
    if (keep < static_cast<long long>(digits.size())) {
        up = digits[static_cast<std::size_t>(keep)] >= '5';
        digits.resize(static_cast<std::size_t>(keep));
    } else {
        digits.append(static_cast<std::size_t>(keep) - digits.size(), '0');
    }
    int point = exponent + 1; // digits before the decimal point
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        } else {
            ++digits[i - 1];
        }
    }
    if (point > 0) {
        whole = digits.substr(0, static_cast<std::size_t>(point));
        fraction = digits.substr(static_cast<std::size_t>(point));
    } else {
        fraction = std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    const std::size_t first = whole.find_first_not_of('0');
    whole = first == std::string::npos ? "0" : whole.substr(first);
    fraction.resize(static_cast<std::size_t>(decimals), '0');
}

struct Placeholders {
    int whole = 0, fraction = 0, exponent = 0;
    char firstWhole = 0;
    int percents = 0, scales = 0;
    bool scientific = false, general = false;
};

Placeholders Count(const FormatSection& section) {
    Placeholders p;
    int part = 0; // 0 whole, 1 fraction, 2 exponent
    for (const FormatToken& t : section.tokens) {
        switch (t.kind) {
        case FormatTokenKind::Digit:
            if (part == 0 && p.whole == 0)
                p.firstWhole = t.symbol;
            ++(part == 0 ? p.whole : part == 1 ? p.fraction : p.exponent);
            break;
        case FormatTokenKind::DecimalPoint: part = part == 0 ? 1 : part; break;
        case FormatTokenKind::Exponent:
            part = 2;
            p.scientific = true;
            break;
        case FormatTokenKind::Percent: ++p.percents; break;
        case FormatTokenKind::ThousandsScale: ++p.scales; break;
        case FormatTokenKind::General: p.general = true; break;
        default: break;
        }
    }
    return p;
}

// Writes placeholder `seen` of `placeholders` for the digits of a whole number, right-aligned:
// the digits beyond the placeholders go with the first one; a placeholder without a digit
// writes 0 for '0', a blank for '?' and nothing for '#'.
void PlaceDigit(const std::string& digits, int placeholders, int seen, char symbol,
                std::string& out) {
    const int index = static_cast<int>(digits.size()) - placeholders + seen;
    if (seen == 0 && index > 0)
        out.append(digits, 0, static_cast<std::size_t>(index));
    if (index >= 0)
        out += digits[static_cast<std::size_t>(index)];
    else if (symbol != '#')
        out += symbol == '0' ? '0' : ' ';
}

// How many fraction digits show: trailing zeros under the last '#' and '?' placeholders do not
// ('?' writes a blank in their place).
std::size_t ShownFractionDigits(const FormatSection& section, const std::string& fraction,
                                bool scientific) {
    std::size_t shown = fraction.size();
    bool inExponent = scientific; // the exponent's digits come last: they are passed over
    for (auto t = section.tokens.rbegin(); t != section.tokens.rend() && shown > 0; ++t) {
        if (inExponent) {
            inExponent = t->kind != FormatTokenKind::Exponent;
            continue;
        }
        if (t->kind == FormatTokenKind::DecimalPoint)
            break;
        if (t->kind != FormatTokenKind::Digit)
            continue;
        if (t->symbol == '0' || fraction[shown - 1] != '0')
            break;
        --shown;
    }
    return shown;
}

// Writes a number section for x >= 0.
bool RenderNumberSection(const FormatSection& section, double x, std::string& out) {
    const Placeholders p = Count(section);
    x *= std::pow(100.0, p.percents) / std::pow(1000.0, p.scales);
    if (!std::isfinite(x))
        return false;
    long long exponent = 0;
    if (p.scientific && x != 0) {
        const int span = std::max(p.whole, 1);
        const auto decade = static_cast<long long>(std::floor(std::log10(x)));
        exponent = p.firstWhole == '#' && span > 1
                       ? (decade >= 0 ? decade : decade - span + 1) / span * span
                       : decade - (span - 1);
        x /= std::pow(10.0, static_cast<double>(exponent));
    }
    std::string whole, fraction;
    DecimalDigits(x, p.fraction, whole, fraction);
    if (p.scientific && x != 0 && static_cast<int>(whole.size()) > std::max(p.whole, 1)) {
        // Rounding carried into a new digit (9.99 -> 10.0): one more decade.
        const int step = p.firstWhole == '#' && p.whole > 1 ? p.whole : 1;
        exponent += step;
        DecimalDigits(x / std::pow(10.0, step), p.fraction, whole, fraction);
    }
    if (whole == "0")
        whole.clear(); // a zero whole part shows only where a 0 placeholder asks for it
    const std::string exponentDigits = std::to_string(exponent < 0 ? -exponent : exponent);
    const std::size_t fractionShown = ShownFractionDigits(section, fraction, p.scientific);
    int part = 0, wholeSeen = 0, fractionSeen = 0, exponentSeen = 0;
    for (const FormatToken& t : section.tokens) {
        switch (t.kind) {
        case FormatTokenKind::Literal: out += t.text; break;
        case FormatTokenKind::Percent: out += '%'; break;
        case FormatTokenKind::General: GeneralNumberText(x, out); break;
        case FormatTokenKind::DecimalPoint:
            if (part == 0 && p.whole == 0)
                out += whole; // no whole placeholders: the whole part stands before the point
            if (part == 0)
                part = 1;
            out += '.';
            break;
        case FormatTokenKind::Exponent:
            part = 2;
            out += 'E';
            if (exponent < 0 || t.symbol == '+')
                out += exponent < 0 ? '-' : '+';
            break;
        case FormatTokenKind::Digit: {
            if (part == 0) {
                PlaceDigit(whole, p.whole, wholeSeen++, t.symbol, out);
            } else if (part == 1) {
                const int index = fractionSeen++;
                if (index < static_cast<int>(fractionShown))
                    out += fraction[static_cast<std::size_t>(index)];
                else if (t.symbol == '?')
                    out += ' ';
            } else {
                PlaceDigit(exponentDigits, p.exponent, exponentSeen++, t.symbol, out);
            }
            break;
        }
        default: break; // text placeholders and time codes mean nothing to a number section
        }
    }
    return true;
}

} // namespace

void GeneralNumberText(double value, std::string& out) {
    if (value == 0)
        value = 0; // no "-0"
    char buffer[32];
    const int length = std::fabs(value) < kExactWholeLimit && value == std::trunc(value)
                           ? std::snprintf(buffer, sizeof buffer, "%.0f", value)
                           : std::snprintf(buffer, sizeof buffer, "%.15G", value);
    out.append(buffer, static_cast<std::size_t>(length));
}

bool GeneralNumberText(std::string_view stored, std::string& out) {
    // The common case, a plain integer of up to 15 digits, stands as it is.
    const std::string_view digits = stored.substr(!stored.empty() && stored[0] == '-' ? 1 : 0);
    if (digits.size() <= 15 && IsDigitString(digits) && (digits[0] != '0' || stored == "0")) {
        out.append(stored);
        return true;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    if (error != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value))
        return false;
    GeneralNumberText(value, out);
    return true;
}

bool RenderNumber(const NumberFormat& format, double value, bool system1904,
                  const FormatLocale& locale, std::string& out) {
    if (!std::isfinite(value))
        return false;
    // The sections for numbers: all but the text section.
    const FormatSection* numeric[3] = {};
    int count = 0;
    for (const FormatSection& s : format.sections)
        if (!s.text && count < 3)
            numeric[count++] = &s;
    if (count == 0) {
        GeneralNumberText(value, out);
        return true;
    }
    const bool negative = value < 0;
    const FormatSection* section = numeric[0];
    if (negative && count >= 2)
        section = numeric[1];
    else if (value == 0 && count >= 3)
        section = numeric[2];
    if (section->fraction) {
        GeneralNumberText(value, out);
        return true;
    }
    if (section->dateTime) // no date or time before the first day
        return !negative && RenderDateTime(*section, value, system1904, locale, out);
    const std::size_t start = out.size();
    if (negative && count == 1)
        out += '-'; // a section of its own for negative numbers writes no sign
    if (!RenderNumberSection(*section, std::fabs(value), out)) {
        out.resize(start);
        return false;
    }
    return true;
}

void RenderText(const NumberFormat& format, std::string_view text, std::string& out) {
    for (const FormatSection& s : format.sections) {
        if (!s.text)
            continue;
        for (const FormatToken& t : s.tokens)
            if (t.kind == FormatTokenKind::TextValue)
                out += text;
            else if (t.kind == FormatTokenKind::Literal)
                out += t.text;
        return;
    }
    out += text;
}

bool FormatsText(const NumberFormat& format) {
    for (const FormatSection& s : format.sections)
        if (s.text)
            return s.tokens.size() != 1 || s.tokens[0].kind != FormatTokenKind::TextValue;
    return false;
}

} // namespace sheetserver
