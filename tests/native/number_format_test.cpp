// Number formats: (value, format code, locale) -> the text a spreadsheet shows.
#include "sheetserver/number_format.h"

#include <gtest/gtest.h>

namespace sheetserver {
namespace {

// Reinterprets a u8 literal's char8_t bytes as char, so the expected texts are UTF-8 whatever the
// execution character set.
std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Uses the English locale and the 1900 date system by default. When RenderNumber refuses the
// value, the marker "(General)" is returned, so a refusal is expected like any other text.
std::string Render(double value, std::string_view code,
                   const FormatLocale& locale = FormatLocale::English(), bool system1904 = false) {
    std::string out;
    if (!RenderNumber(ParseNumberFormat(code), value, system1904, locale, out))
        return "(General)";
    return out;
}

struct Case {
    double value;
    std::string code;
    std::string shown;
};

// EXPECT_EQ does not stop the loop, so every case runs, and the value and code identify the
// failing one.
void Check(const std::vector<Case>& cases, const FormatLocale& locale = FormatLocale::English()) {
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.value, c.code, locale), c.shown) << c.value << " in " << c.code;
}

TEST(NumberFormat, ValuesOfRealCatalogues) {
    // The fraction of a serial is the time of day: 0.611458333333333 × 86400 is 52830 seconds, or
    // 14:40:30, and the fraction of 42950.607638888891 gives 52500 seconds, or 14:35:00.
    Check({
        {0.611458333333333, "hh:mm:ss", "14:40:30"},
        {42950.607638888891, "dd-mm-yyyy hh:mm:ss", "03-08-2017 14:35:00"},
        {-13.2, "0", "-13"},
        {0.103, "0.00000", "0.10300"},
        {31078, "mmm-yy", "Jan-85"},
    });
}

TEST(NumberFormat, DigitsPlaceholdersAndRounding) {
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and 2.675 and 1.005 still round up
    // although their doubles lie just below the half. Each trailing comma divides by 1000 (1234567
    // is shown as 1235), while a comma between digits writes no separator here. "?" pads an unused
    // place with a space and "#" writes nothing. With "##0" before the E the exponent is a
    // multiple of three, and 9.9999 rounding to 10.0 raises the exponent, giving 1.0E+03.
    Check({
        {1234.5, "0", "1235"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.5, "#.00", ".50"},
        {0.5, "0.##", "0.5"},
        {1, "0.0#", "1.0"},
        {1, "0.#", "1."},
        {7, "000", "007"},
        {7, "???", "  7"},
        {7, "###", "7"},
        {123456, "00", "123456"},
        {1.5, ".00", "1.50"},
        {0, "#", ""},
        {0, "0.00", "0.00"},
        {1.25, "0.0?", "1.25"},
        {1.2, "0.0?", "1.2 "},
        {1234567.891, "#,##0.00", "1234567.89"},
        {1234567, "#,##0,", "1235"},
        {1234567, "0.0,,", "1.2"},
        {0.256, "0%", "26%"},
        {0.0123, "0.00%", "1.23%"},
        {-0.5, "0%", "-50%"},
        {12345, "0.00E+00", "1.23E+04"},
        {0.00012, "0.0E+0", "1.2E-4"},
        {12345, "0.0E-0", "1.2E4"},
        {12345, "##0.0E+0", "12.3E+3"},
        {999.99, "0.0E+00", "1.0E+03"},
        {0, "0.00E+00", "0.00E+00"},
        {1234567890123456, "0", "1234567890123456"},
    });
}

TEST(NumberFormat, SectionsLiteralsAndBrackets) {
    // The second section renders negatives with its own literals and no minus, so -5 in "0;(0)"
    // gives (5), and an empty second section gives empty text. Colours, the "*" fill and
    // locale-only tags write nothing, "_)" writes one space, and "[$€-407]" writes just its
    // symbol. A General section renders the absolute value after its literals, so -2.5 shows as
    // neg2.5.
    Check({
        {5, "0;(0);\"zero\"", "5"},
        {-5, "0;(0);\"zero\"", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {-5, "0;-0", "-5"},
        {-5, "0.0", "-5.0"},
        {-5, "0;", ""},
        {3, "\"Qty: \"0", "Qty: 3"},
        {3, "\\#0", "#3"},
        {3, "0_)", "3 "},
        {3, "*-0", "3"},
        {3, "$0", "$3"},
        {3, U8(u8"0 \"个\""), U8(u8"3 个")},
        {3, "[Red]0", "3"},
        {-3, "[Blue]0;[Red]-0", "-3"},
        {150, "[<100]0;0.0", "150"},
        {3, U8(u8"[$€-407]0.00"), U8(u8"€3.00")},
        {3, "[$-804]0", "3"},
        {2.5, "General", "2.5"},
        {2.5, "\"x\"General", "x2.5"},
        {-2.5, "0.0;\"neg\"General", "neg2.5"},
        {1.5, "# ?/?", "1.5"}, // fractions are written as General
    });
}

TEST(NumberFormat, DatesAndTimes) {
    // 45366 is Friday 2024-03-15 in the 1900 system. Day 60 is the nonexistent 1900-02-29 and
    // serial 0 shows as 1900-01-00, while 2958466, past 9999-12-31, and negatives are refused.
    // Times round to the shown unit first: 0.999999 is 86399.91 seconds, rounded to 86400, so the
    // hour wraps to 0, and [ss] on 0.0001 turns 8.64 into 09. "mm" before "ss" means minutes, and
    // brackets count elapsed time, so 1.5 days is 36 hours or 2160 minutes.
    Check({
        {45366.75, "yyyy-mm-dd", "2024-03-15"},
        {45366.75, "d/m/yy", "15/3/24"},
        {45366.75, "yyyy-mm-dd hh:mm", "2024-03-15 18:00"},
        {45366.75, "h:mm AM/PM", "6:00 PM"},
        {45366.25, "hh:mm A/P", "06:00 A"},
        {45366.25, "hh:mm a/p", "06:00 a"},
        {45366, "ddd dddd mmm mmmm mmmmm", "Fri Friday Mar March M"},
        {0.5, "h:mm:ss", "12:00:00"},
        {0.999999, "h:mm:ss", "0:00:00"},
        {1.5, "[h]:mm", "36:00"},
        {1.5, "[mm]:ss", "2160:00"},
        {0.0001, "[ss]", "09"},
        {0.5000005, "hh:mm:ss.000", "12:00:00.043"},
        {0.51, "h:mm:ss.0", "12:14:24.0"},
        {0.5, "mm:ss", "00:00"},
        {1, "yyyy-mm-dd", "1900-01-01"},
        {60, "yyyy-mm-dd", "1900-02-29"},
        {61, "yyyy-mm-dd dddd", "1900-03-01 Thursday"},
        {0, "yyyy-mm-dd", "1900-01-00"},
        {2958465, "yyyy-mm-dd", "9999-12-31"},
        {2958466, "yyyy-mm-dd", "(General)"},
        {-1, "yyyy-mm-dd", "(General)"},
        {45366, "[$-804]dd/mm/yy;@", "15/03/24"},
        {45366, "mmmm d, yyyy", "March 15, 2024"},
        {45366, "\"day\" d", "day 15"},
    });
    // Serials in the 1904 system are 1462 days lower, so 43904 gives the date that 45366 gives
    // above.
    std::string out;
    ASSERT_TRUE(
        RenderNumber(ParseNumberFormat("yyyy-mm-dd"), 43904, true, FormatLocale::English(), out));
    EXPECT_EQ(out, "2024-03-15"); // the 1904 system
}

TEST(NumberFormat, ChineseNamesAndBuiltInFormats) {
    const FormatLocale& zh = FormatLocale::Chinese();
    // RenderNumber's result is ignored here, so a refused value would compare as empty text.
    const auto builtIn = [&](std::uint32_t id, double value, const FormatLocale& locale) {
        std::string out;
        RenderNumber(ParseNumberFormat(BuiltInFormatCode(id, locale)), value, false, locale, out);
        return out;
    };
    Check(
        {
            {45366.75, U8(u8"yyyy\"年\"m\"月\"d\"日\""), U8(u8"2024年3月15日")},
            {45366, "mmm mmmm ddd dddd", U8(u8"3月 三月 周五 星期五")},
            {45366.75, "AM/PM h:mm", U8(u8"下午 6:00")},
            {45366.25, U8(u8"上午/下午h\"时\"mm\"分\""), U8(u8"上午6时00分")},
        },
        zh);
    const struct {
        std::uint32_t id;
        double value;
        std::string english, chinese;
    } cases[] = {
        {14, 45366.75, "3/15/2024", "2024/3/15"},
        {22, 45366.75, "3/15/2024 18:00", "2024/3/15 18:00"},
        {31, 45366, "3/15/2024", U8(u8"2024年3月15日")},
        {27, 45366, "3/15/2024", U8(u8"2024年3月")},
        {58, 45366, "3/15/2024", U8(u8"3月15日")},
        {32, 0.75, "18:00", U8(u8"18时00分")},
        {35, 0.25, "6:00:00 AM", U8(u8"上午6时00分00秒")},
        {2, -12.5, "-12.50", "-12.50"},
        {3, 1234567, "1234567", "1234567"},
        {10, 0.5, "50.00%", "50.00%"},
        {11, 12345, "1.23E+04", "1.23E+04"},
        {15, 45366, "15-Mar-24", U8(u8"15-3月-24")},
        {46, 1.25, "30:00:00", "30:00:00"},
        {49, 12, "12", "12"},
    };
    // Date and time ids take a code that differs by locale, so 14 gives 3/15/2024 or 2024/3/15,
    // while number ids such as 2, 10 and 11 read the same in both.
    for (const auto& c : cases) {
        EXPECT_EQ(builtIn(c.id, c.value, FormatLocale::English()), c.english) << c.id;
        EXPECT_EQ(builtIn(c.id, c.value, zh), c.chinese) << c.id;
    }
    EXPECT_EQ(BuiltInFormatCode(0, zh), "");
    EXPECT_EQ(BuiltInFormatCode(163, zh), "");
}

TEST(NumberFormat, TextValuesAndTheTextSection) {
    const struct {
        const char* code;
        bool formatsText;
        const char* shown;
    } cases[] = {
        {"@", false, "abc"},
        {"0;-0;0;\"<\"@\">\"", true, "<abc>"},
        {"@\" units\"", true, "abc units"},
        {"0.00", false, "abc"},
        {"General", false, "abc"},
    };
    for (const auto& c : cases) {
        // A code whose "@" carries literals formats text, whether that "@" sits in a fourth
        // section or in the only section. A bare "@", a numeric code and General give false, and
        // RenderText then writes the text unchanged.
        const NumberFormat format = ParseNumberFormat(c.code);
        EXPECT_EQ(FormatsText(format), c.formatsText) << c.code;
        std::string out;
        RenderText(format, "abc", out);
        EXPECT_EQ(out, c.shown) << c.code;
    }
    EXPECT_EQ(Render(12, "0;-0;0;\"<\"@\">\""), "12"); // numbers do not take the text section
}

TEST(NumberFormat, GeneralWritesWholeNumbersInFullAndOthersIn15Digits) {
    const struct {
        const char* stored;
        const char* shown; // nullptr: not a number
    } cases[] = {
        {"1234", "1234"},
        {"-7", "-7"},
        {"0", "0"},
        {"-0", "0"},
        {"007", "7"},
        {"1.0", "1"},
        {"0.30000000000000004", "0.3"},
        {"3.14159265358979323", "3.14159265358979"},
        {"1E+20", "1E+20"},
        {"1.5E-7", "1.5E-07"},
        {"123456789012345678", "1.23456789012346E+17"},
        {"999999999999999", "999999999999999"},
        {"1234567890123456", "1234567890123456"},
        {"9007199254740991", "9007199254740991"},
        {"9007199254740992", "9.00719925474099E+15"},
        {"-1234567890123456", "-1234567890123456"},
        {"abc", nullptr},
        {"", nullptr},
        {"1x", nullptr},
        {"inf", nullptr},
    };
    // Stored text that is empty, has trailing letters or reads "inf" is not a number. Whole
    // numbers below 2^53, the range a double holds exactly, are written in full. 2^53 itself,
    // larger numbers and fractions get 15 significant digits, so 0.30000000000000004 shows as 0.3,
    // and exponents take at least two digits, as in 1.5E-07.
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(GeneralNumberText(c.stored, out), c.shown != nullptr) << c.stored;
        if (c.shown) {
            EXPECT_EQ(out, c.shown) << c.stored;
        }
    }
}

// Codes come from the workbook: odd ones end, and write a bounded text.
TEST(NumberFormat, HostileCodesEndWithABoundedText) {
    // Each code is rendered for a 301-digit number in English and for a date in Chinese, and the
    // text must stay within four bytes per code byte plus 400.
    const std::string many0(100000, '0'), manyPercent = "0" + std::string(5000, '%'),
                                          manyBrackets(50000, '['), manyQuotes(50001, '"'),
                                          manyM(100000, 'm');
    for (const std::string& code :
         {many0, manyPercent, manyBrackets, manyQuotes, manyM, std::string("0.") + many0,
          std::string("[hhhhhhhhhhhhhhhhhhhhhhhhhh]"), std::string(";;;;;;;;"), std::string("\\"),
          std::string("E+"), std::string("0E+") + many0, std::string("\"unterminated")}) {
        std::string out;
        RenderNumber(ParseNumberFormat(code), 1e300, false, FormatLocale::English(), out);
        EXPECT_LE(out.size(), code.size() * 4 + 400) << code.substr(0, 20);
        out.clear();
        RenderNumber(ParseNumberFormat(code), 45366.5, false, FormatLocale::Chinese(), out);
        EXPECT_LE(out.size(), code.size() * 4 + 400) << code.substr(0, 20);
    }
}

} // namespace
} // namespace sheetserver
