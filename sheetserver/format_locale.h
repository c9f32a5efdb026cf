// What a user's locale gives the number formats: month and day names, the AM/PM designators,
// and the codes of the built-in formats that follow the locale.
#pragma once

#include <array>
#include <string>

namespace sheetserver {

struct FormatLocale {
    std::array<std::string, 12> shortMonths; // UTF-8, January first
    std::array<std::string, 12> longMonths;
    std::array<std::string, 7> shortDays; // Sunday first
    std::array<std::string, 7> longDays;
    std::string am, pm;
    std::string shortDate;          // the code of built-in format 14
    std::string currency;           // the symbol of built-in formats 5 to 8
    bool chineseSimplified = false; // the East Asian built-in formats 27-36 and 50-58 are its own

    // Fixed tables: United States English, and Chinese as spoken in China.
    static const FormatLocale& English();
    static const FormatLocale& Chinese();
};

} // namespace sheetserver
