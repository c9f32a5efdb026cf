// Number formats: a cell's value written as the spreadsheet shows it by its format code.
// Format codes come from the workbook, so they are hostile input: parsing and rendering are
// linear in the code's length, and a rendered text is at most a few hundred bytes longer than
// the code.
#pragma once

#include "sheetserver/format_locale.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sheetserver {

enum class FormatTokenKind : std::uint8_t {
    Literal, // text, written as it is
    Digit,   // a digit placeholder: `symbol` is '0', '#' or '?'
    DecimalPoint,
    ThousandsScale, // a comma after the last integer placeholder: divides by 1000
    Percent,        // writes "%", multiplies by 100
    Exponent,       // E+ or E- (`symbol` '+' or '-'); its digits follow
    TextValue,      // @
    General,        // the value as the General format writes it
    Year,           // `count` letters
    Month,
    Day,
    Hour,
    Minute,
    Second,
    SecondFraction, // `count` digits after the seconds
    AmPm,           // `text` is "AM/PM", "A/P" or "上午/下午" as written
    ElapsedHours,   // [h]: `count` is the least width
    ElapsedMinutes,
    ElapsedSeconds,
};

struct FormatToken {
    FormatTokenKind kind;
    char symbol = 0;
    std::uint32_t count = 0;
    std::string text;
};

struct FormatSection {
    std::vector<FormatToken> tokens;
    bool dateTime = false; // shows a date or a time of the value as a serial day
    bool text = false;     // holds @: the section for text values
    bool fraction = false; // a fraction (# ?/?), which is written as General
    bool twelveHour = false;
};

struct NumberFormat {
    std::vector<FormatSection> sections;
    bool IsGeneral() const { return sections.empty(); }
};

// Parses a format code. "General" (in any case) and the empty code give the General format.
NumberFormat ParseNumberFormat(std::string_view code);

// The code of a built-in format id, or empty when the id names none (General among them).
std::string BuiltInFormatCode(std::uint32_t id, const FormatLocale& locale);

// Appends `value` as the format shows it. `system1904` is the workbook's date system. False,
// with nothing appended, where the format cannot show the value (a date outside the years a
// spreadsheet knows); the caller then writes the General text.
bool RenderNumber(const NumberFormat& format, double value, bool system1904,
                  const FormatLocale& locale, std::string& out);

// Appends a text value as the format's text section shows it; the text itself without one.
void RenderText(const NumberFormat& format, std::string_view text, std::string& out);

// Whether the format changes how a text value is shown.
bool FormatsText(const NumberFormat& format);

// A stored number as the General format shows it: whole numbers that a double holds exactly
// in full, others with at most 15 significant digits. False when `stored` is not a number.
bool GeneralNumberText(std::string_view stored, std::string& out);
void GeneralNumberText(double value, std::string& out);

} // namespace sheetserver
