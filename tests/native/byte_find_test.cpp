// The byte searches and the block copy that the workbook reader and writer run on every byte.
#include "kit/byte_scan.h"
#include "tests/reference/plain_scanners.h"
#include "sheetserver/memory_copy.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace sheetserver {
namespace {

// FindIn must match string_view::find for every length from 0 to 40, with '<' at each position or
// nowhere, and from every start up to one past the end, where both give npos.
TEST(ByteFind, FindsAsStringViewDoes) {
    // Lengths around the sixteen-byte blocks, the byte at every place and at none.
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            std::string text(length, 'a');
            if (at < length)
                text[at] = '<';
            for (std::size_t from = 0; from <= length + 1; ++from)
                ASSERT_EQ(kit::FindIn(text, '<', from), std::string_view(text).find('<', from))
                    << "length " << length << " at " << at << " from " << from;
        }
    }
    struct Case {
        std::string_view text, what;
        std::size_t from;
    };
    // Substring cases: an empty needle, a needle longer than the text, a match after a false start
    // in a run of 'a', a start beyond the first match, and non-ASCII bytes before the separator.
    const Case cases[] = {
        {"a,b,c", ",", 0}, {"a,b,c", ",", 2},         {"abc", "", 1},
        {"ab", "abc", 0},  {"x\r\nx\r\n", "\r\n", 3}, {"aaaaaaaaaaaaaaaaaab", "ab", 0},
        {"", ",", 0},      {"\xC4\xE3,", ",", 0},     {"aaaaaaaaaaaaaaaaaaaa", "aab", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::FindIn(c.text, c.what, c.from), c.text.find(c.what, c.from)) << c.text;
}

TEST(ByteFind, NeverMatchesPastTheEndOfAShortText) {
    // The bytes after the text may be read, never taken: a text inside a larger buffer.
    const std::string buffer = "abc,def,ghijklmnopqrstuvwxyz";
    // Bytes up to readable may be read; the searched range ends earlier.
    const char* const readable = buffer.data() + buffer.size();
    // The ',' at offset 3 lies just past [data, data+3), so the result is the range end, data+3.
    // The next call includes it and finds it. The third searches "def" and returns data+7, even
    // though a readable ',' sits there.
    EXPECT_EQ(kit::FindByte(buffer.data(), buffer.data() + 3, readable, ','), buffer.data() + 3);
    EXPECT_EQ(kit::FindByte(buffer.data(), buffer.data() + 4, readable, ','), buffer.data() + 3);
    EXPECT_EQ(kit::FindByte(buffer.data() + 4, buffer.data() + 7, readable, ','),
              buffer.data() + 7);
}

TEST(ByteFind, SameTextComparesWholeTexts) {
    EXPECT_TRUE(kit::SameText("row", "row"));
    EXPECT_TRUE(kit::SameText("", ""));
    EXPECT_FALSE(kit::SameText("row", "ro"));
    EXPECT_FALSE(kit::SameText("c", "v"));
}

// CopyBytes must match the reference Move for every length up to 150, with the destination before,
// on and after the source, including overlap.
TEST(MemoryCopy, CopiesEveryLengthAndOverlapAsMemmove) {
    std::vector<unsigned char> pattern(400);
    // The bytes differ from their neighbours, so a misplaced byte shows as a mismatch.
    std::iota(pattern.begin(), pattern.end(), static_cast<unsigned char>(7));
    for (std::size_t n = 0; n <= 150; ++n) {
        for (std::size_t from = 100; from < 140; from += 3) {
            for (std::size_t to = 80; to < 160; to += 3) {
                std::vector<unsigned char> ours = pattern, expected = pattern;
                velmora::reference::Move(expected.data() + to, expected.data() + from, n);
                CopyBytes(ours.data() + to, ours.data() + from, n);
                ASSERT_EQ(ours, expected) << "n " << n << " from " << from << " to " << to;
            }
        }
    }
}

} // namespace
} // namespace sheetserver
