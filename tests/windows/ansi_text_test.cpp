// The stand-in server's UTF-8 to ANSI conversion for the CSV it saves, against the system's own
// conversion, in the ANSI code page of the test prefix.
#include "sheetserver/text_win.h"

#include <gtest/gtest.h>

namespace sheetserver {
namespace {

std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Runs of ASCII shorter and longer than the eight bytes taken at a time, two- three- and
// four-byte characters, at the start, inside and at the end of a text.
TEST(Utf8ToAnsi, GivesWhatTheSystemGives) {
    const std::string texts[] = {
        "",
        "a",
        "plain ascii, longer than eight bytes",
        U8(u8"星际远航"),
        U8(u8"1234567龙城abcdefgh中文版xyz"),
        U8(u8"é and ü in the middle"),
        U8(u8"a\U0001F600b"), // outside the code page
        std::string(1000, 'x') + U8(u8"末"),
    };
    for (const std::string& text : texts)
        EXPECT_EQ(Utf8ToAnsi(text), ToAnsi(FromUtf8(text))) << text;
}

// Malformed UTF-8 never stops the conversion, and becomes what the system makes of it.
TEST(Utf8ToAnsi, MalformedSequencesAsTheSystemReadsThem) {
    for (const std::string text : {"a\x80"
                                   "b",
                                   "a\xE6\x98",
                                   "\xE6"
                                   "abc",
                                   "\xFF\xFE", "x\xF0\x9F"})
        EXPECT_EQ(Utf8ToAnsi(text), ToAnsi(FromUtf8(text)));
}

} // namespace
} // namespace sheetserver
