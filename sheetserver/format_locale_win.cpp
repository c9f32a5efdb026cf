/*
 * Builds the user's number-format locale from the system's locale settings. It starts from the
 * English tables and replaces a field only where the system returns a nonempty value. The locale
 * is read on the first call of UserFormatLocale and kept in a function-local static, so later
 * changes to the system settings are not seen.
 */
#include "sheetserver/format_locale_win.h"

#include "sheetserver/text_win.h"

#include <windows.h>

namespace sheetserver {
namespace {

std::string Info(LCTYPE type) {
    wchar_t buffer[128] = {};
    // The returned length counts the terminating null, so the text is one character shorter. A
    // failure (0), which includes a value longer than the 128-character buffer, and an empty value
    // (1) both give the empty string, so the English default stays.
    const int length = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    return length > 1 ? ToUtf8(std::wstring_view(buffer, static_cast<std::size_t>(length - 1)))
                      : std::string();
}

// A system date pattern (yyyy/M/d) as a format code (yyyy\/m\/d): M is the month, the era
// (g) goes, quoted text stays text, and every other character is escaped.
std::string DateCode(std::string_view pattern) {
    std::string code;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'') {
            // A quote with no closing quote makes the rest of the pattern text.
            const std::size_t close = pattern.find('\'', i + 1);
            const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
            code.append("\"").append(pattern.substr(i + 1, end - i - 1)).append("\"");
            // The loop's increment then steps past the closing quote.
            i = end;
        } else if (c == 'M') {
            code += 'm';
        } else if (c == 'd' || c == 'y') {
            code += c;
        } else if (c == 'g') {
            continue;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            code.append("\\").append(1, c);
        } else {
            code += c; // the bytes of a character of another script, text by themselves
        }
    }
    return code;
}

FormatLocale ReadUserFormatLocale() {
    FormatLocale locale = FormatLocale::English();
    for (int i = 0; i < 12; ++i) {
        if (std::string name = Info(LOCALE_SABBREVMONTHNAME1 + i); !name.empty())
            locale.shortMonths[i] = name;
        if (std::string name = Info(LOCALE_SMONTHNAME1 + i); !name.empty())
            locale.longMonths[i] = name;
    }
    for (int i = 0; i < 7; ++i) {
        // The system counts from Monday, the formats from Sunday.
        const int day = (i + 6) % 7;
        if (std::string name = Info(LOCALE_SABBREVDAYNAME1 + day); !name.empty())
            locale.shortDays[i] = name;
        if (std::string name = Info(LOCALE_SDAYNAME1 + day); !name.empty())
            locale.longDays[i] = name;
    }
    // Both designators must be present, so that a locale's designator is never paired with an
    // English one.
    if (std::string am = Info(LOCALE_S1159), pm = Info(LOCALE_S2359); !am.empty() && !pm.empty())
        locale.am = am, locale.pm = pm;
    if (std::string pattern = Info(LOCALE_SSHORTDATE); !pattern.empty())
        locale.shortDate = DateCode(pattern);
    if (std::string currency = Info(LOCALE_SCURRENCY); !currency.empty())
        locale.currency = currency;
    const std::string name = Info(LOCALE_SNAME);
    locale.chineseSimplified = name == "zh-CN" || name == "zh-SG" || name.starts_with("zh-Hans");
    return locale;
}

} // namespace

const FormatLocale& UserFormatLocale() {
    static const FormatLocale locale = ReadUserFormatLocale();
    return locale;
}

} // namespace sheetserver
