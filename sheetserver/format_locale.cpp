/*
 * Holds the fixed locale tables and the codes of the built-in number formats. Each table is a
 * function-local static, built on the first call and shared by every caller after it.
 * BuiltInFormatCode tries the ids whose codes are the same in every locale, or take only its
 * currency symbol or short date, before the East Asian ids, whose codes depend on
 * chineseSimplified. An id that neither switch names, such as 0 or 23 to 26, gives the empty
 * string.
 */
#include "sheetserver/format_locale.h"

#include "sheetserver/number_format.h"

namespace sheetserver {

const FormatLocale& FormatLocale::English() {
    // The values go by the order in which FormatLocale declares its members: months, days, the AM
    // and PM designators, the short date, the currency and the flag. Reordering those members
    // would put values in the wrong fields.
    static const FormatLocale locale{
        {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
        {"January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December"},
        {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
        {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
        "AM",
        "PM",
        "m/d/yyyy",
        "$",
        false,
    };
    return locale;
}

const FormatLocale& FormatLocale::Chinese() {
    // True here makes ids 27 to 36 and 50 to 58 give the Chinese codes of the second switch.
    static const FormatLocale locale{
        {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
        {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月",
         "十二月"},
        {"周日", "周一", "周二", "周三", "周四", "周五", "周六"},
        {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
        "上午",
        "下午",
        "yyyy/m/d",
        "¥",
        true,
    };
    return locale;
}

} // namespace sheetserver

namespace sheetserver {

std::string BuiltInFormatCode(std::uint32_t id, const FormatLocale& locale) {
    const std::string& c = locale.currency;
    switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    // The symbol is quoted so that it is written as literal text. With "$" the code is
    // "$"#,##0_);\("$"#,##0\), and the backslashes keep the parentheses as text.
    case 5: return "\"" + c + "\"#,##0_);\\(\"" + c + "\"#,##0\\)";
    case 6: return "\"" + c + "\"#,##0_);[Red]\\(\"" + c + "\"#,##0\\)";
    case 7: return "\"" + c + "\"#,##0.00_);\\(\"" + c + "\"#,##0.00\\)";
    case 8: return "\"" + c + "\"#,##0.00_);[Red]\\(\"" + c + "\"#,##0.00\\)";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# \?\?/\?\?";
    case 14: return locale.shortDate;
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    // The locale's date, then the time: in English, "m/d/yyyy h:mm".
    case 22: return locale.shortDate + " h:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 41: return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42:
        return "_(\"" + c + "\"* #,##0_);_(\"" + c + "\"* \\(#,##0\\);_(\"" + c +
               "\"* \"-\"_);_(@_)";
    case 43: return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"\?\?_);_(@_)";
    case 44:
        return "_(\"" + c + "\"* #,##0.00_);_(\"" + c + "\"* \\(#,##0.00\\);_(\"" + c +
               "\"* \"-\"\?\?_);_(@_)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: break;
    }
    // The East Asian formats: those of Chinese (China), and elsewhere the nearest plain ones.
    const bool zh = locale.chineseSimplified;
    // This switch is reached only for ids the first one does not name.
    switch (id) {
    case 27:
    case 36:
    case 50:
    case 52:
    case 57: return zh ? "yyyy\"年\"m\"月\"" : locale.shortDate;
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58: return zh ? "m\"月\"d\"日\"" : locale.shortDate;
    case 30: return "m-d-yy";
    case 31: return zh ? "yyyy\"年\"m\"月\"d\"日\"" : locale.shortDate;
    case 32: return zh ? "h\"时\"mm\"分\"" : "h:mm";
    case 33: return zh ? "h\"时\"mm\"分\"ss\"秒\"" : "h:mm:ss";
    case 34:
    // The designator "上午/下午" is written first, as the AmPm token of the code.
    case 55: return zh ? "上午/下午h\"时\"mm\"分\"" : "h:mm AM/PM";
    case 35:
    case 56: return zh ? "上午/下午h\"时\"mm\"分\"ss\"秒\"" : "h:mm:ss AM/PM";
    default: return {};
    }
}

} // namespace sheetserver
