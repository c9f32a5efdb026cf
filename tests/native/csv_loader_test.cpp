// LoadCsvRows against fakes: skipping, the column map, numbering and progress.
#include "acquire/csv_loader.h"
#include "tests/native/fakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::test {
namespace {

using Calls = std::vector<std::string>;
using Row = std::vector<std::string>;
// Each entry is the 1-based field that fills the next list column after the row number, so this
// map copies fields 1 to 4 into columns 1 to 4.
constexpr std::int32_t kColumnMap[] = {1, 2, 3, 4};

// Builds filler lines that come before the first data row. Each ends in CR LF, and its comma gives
// it two fields.
std::string Header(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "header " + std::to_string(i) + ",x\r\n";
    return text;
}

// Bundles the fakes the loader runs against; each test gets its own set.
struct Loaded {
    FakeList list;
    FakeProgress progress;
    MemoryFiles files;

    // The default first data row of 16 means 15 lines are skipped.
    void Load(const std::string& bytes, std::span<const std::int32_t> map = kColumnMap,
              std::int32_t firstDataRow = 16) {
        files.files["t.csv"] = bytes;
        LoadCsvRows(list, progress, files, "t.csv", firstDataRow, map);
        EXPECT_EQ(files.stats.open, 0) << "the file must be closed";
    }
};

// Fourteen lines end inside the 15 skipped lines, so no window appears. With fifteen, as the next
// test shows, it does.
TEST(LoadCsvRows, AFileOfFourteenLinesShowsNoWindowAndAddsNoRows) {
    Loaded t;
    t.Load(Header(14));
    EXPECT_TRUE(t.progress.calls.empty());
    EXPECT_TRUE(t.list.rows.empty());
}

TEST(LoadCsvRows, AFileOfFifteenLinesShowsTheWindowAndGivesItUp) {
    Loaded t;
    t.Load(Header(15));
    // The window's maximum is the byte size of the whole file, header included.
    EXPECT_EQ(t.progress.calls,
              (Calls{"show", "max " + std::to_string(Header(15).size()), "destroy"}));
    EXPECT_TRUE(t.list.rows.empty());
}

TEST(LoadCsvRows, AnEmptyOrMissingFileShowsNothing) {
    Loaded t;
    t.Load("");
    EXPECT_TRUE(t.progress.calls.empty());
    FakeList list;
    FakeProgress progress;
    MemoryFiles files;
    // A path absent from the fake files behaves like an empty file.
    LoadCsvRows(list, progress, files, "missing.csv", 16, kColumnMap);
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_TRUE(list.rows.empty());
}

TEST(LoadCsvRows, TheSixteenthLineIsTheFirstRowNumberedOne) {
    Loaded t;
    t.Load(Header(15) + "a,b,c,d,e\r\n");
    ASSERT_EQ(t.list.rows.size(), 1u);
    // Row numbers count loaded lines from 1. The fifth field is dropped because the map has four
    // entries.
    EXPECT_EQ(t.list.rows[0], (Row{"1", "a", "b", "c", "d"})); // e is dropped
}

TEST(LoadCsvRows, FillsColumnsByTheColumnMap) {
    Loaded t;
    // Covers a line with fewer fields, an empty field, a trailing comma that adds no field, an
    // empty line, quotes taken literally, GBK bytes passed through unchanged, and a last line with
    // no line end.
    t.Load(Header(15) + "a,b\r\n" + "a,,c,d\r\n" + "a,b,c,\r\n" + "\r\n" + "\"q,x\",y\r\n" +
           "\xD3\xCE\xCF\xB7,http://x/\xC1\xB4\r\n" + "last");
    const std::vector<Row> expected{
        {"1", "a", "b", "", ""},      {"2", "a", "", "c", "d"},
        {"3", "a", "b", "c", ""},     {"4", "", "", "", ""},
        {"5", "\"q", "x\"", "y", ""}, {"6", "\xD3\xCE\xCF\xB7", "http://x/\xC1\xB4", "", ""},
        {"7", "last", "", "", ""},
    };
    EXPECT_EQ(t.list.rows, expected);
}

// Map entry 3 asks for a field that a two-field line lacks, so kMissingField fills that column.
TEST(LoadCsvRows, AColumnMapEntryBeyondTheFieldsShowsTheCheckDataText) {
    Loaded t;
    const std::int32_t map[] = {3, 1};
    t.Load(Header(15) + "x,y\n" + "x\n" + "x,y,z\n", map);
    const std::string missing(kMissingField);
    const std::vector<Row> expected{
        {"1", missing, "x", "", ""},
        {"2", missing, "", "", ""}, // one field: only column 1 is filled
        {"3", "z", "x", "", ""},
    };
    EXPECT_EQ(t.list.rows, expected);
}

TEST(LoadCsvRows, ProgressCountsTheBytesOfLoadedLinesWithoutLineEnds) {
    Loaded t;
    // The positions are cumulative over loaded lines only: "ab,c" gives 4, then "d" adds 1 for 5.
    // Header lines and line ends add nothing.
    const std::string file = Header(15) + "ab,c\r\n" + "d\r\n";
    t.Load(file);
    EXPECT_EQ(t.progress.calls,
              (Calls{"show", "max " + std::to_string(file.size()), "pos 4", "pos 5", "destroy"}));
    EXPECT_EQ(t.list.rows.size(), 2u);
}

TEST(LoadCsvRows, AFirstDataRowOfOneOrLessLoadsFromTheFirstLine) {
    // Any first data row of 1 or less loads every line, and the window shows even for a two-line
    // file.
    for (std::int32_t first : {1, 0, -7}) {
        Loaded t;
        t.Load("a\nb\n", kColumnMap, first);
        EXPECT_EQ(t.list.rows.size(), 2u);
        EXPECT_EQ(t.progress.calls.front(), "show");
    }
}

TEST(LoadCsvRows, EndsAtANulOrEndOfTextByte) {
    Loaded t;
    // 0x1A ends the text mid-line. "ab" is still loaded and the lines after it are ignored.
    t.Load(Header(15) + "ab\x1A"
                        "cd\r\nmore\r\n");
    ASSERT_EQ(t.list.rows.size(), 1u);
    EXPECT_EQ(t.list.rows[0][1], "ab");
    EXPECT_EQ(t.progress.calls.back(), "destroy");
}

TEST(LoadCsvRows, AFailedInsertSkipsThatLineAndGoesOn) {
    Loaded t;
    t.list.failInsertsAt = 1;
    // The line "b", whose insert fails, takes no number, so "c" is numbered 2.
    t.Load(Header(15) + "a\nb\nc\n");
    EXPECT_EQ(t.list.rows, (std::vector<Row>{{"1", "a", "", "", ""}, {"2", "c", "", "", ""}}));
}

// A lone CR is not a line end, so the whole file is one line and falls inside the skipped 15.
TEST(LoadCsvRows, ACarriageReturnOnlyFileIsOneLineAndSkipped) {
    Loaded t;
    std::string file;
    for (int i = 0; i < 30; ++i)
        file += "line\r";
    t.Load(file);
    EXPECT_TRUE(t.list.rows.empty());
    EXPECT_TRUE(t.progress.calls.empty());
}

// Every line of a large file comes once and in order, across the reader's block ends, and a
// read that fails part-way ends the load at the line it was reading.
TEST(LoadCsvRows, LargeFilesComeWholeAndInOrder) {
    struct Case {
        int lines;
        bool readError; // the read of the block that holds line 5000 fails
    };
    // The counts are chosen so the data lies across many 512-byte blocks, and the 10001-line cases
    // also run with a failed read.
    for (const Case c :
         {Case{4096, false}, Case{8192, false}, Case{10001, false}, Case{10001, true}}) {
        SCOPED_TRACE(c.lines);
        std::string file = Header(15);
        std::int64_t errorAt = 0;
        for (int i = 1; i <= c.lines; ++i) {
            if (i == 5000)
                errorAt = static_cast<std::int64_t>(file.size()) + 3;
            file += "g" + std::to_string(i) + ",http://x/" + std::to_string(i) + "\r\n";
        }
        Loaded t;
        if (c.readError)
            t.files.failReadsFrom = errorAt;
        t.Load(file);
        // A failed read drops the bytes of the line it was reading, which comes as an empty
        // row: the rows are the lines that end before the failing 512-byte block, and one more.
        const auto block = errorAt / 512 * 512;
        const std::size_t whole = c.readError
                                      ? std::count(file.begin(), file.begin() + block, '\n') - 15
                                      : static_cast<std::size_t>(c.lines);
        ASSERT_EQ(t.list.rows.size(), whole + (c.readError ? 1 : 0));
        // Every 997th row is checked for its number and its two fields.
        for (std::size_t i = 0; i < whole; i += 997)
            EXPECT_EQ(t.list.rows[i], (Row{std::to_string(i + 1), "g" + std::to_string(i + 1),
                                           "http://x/" + std::to_string(i + 1), "", ""}));
        EXPECT_EQ(t.list.rows[whole - 1][1], "g" + std::to_string(whole));
        if (c.readError) {
            EXPECT_EQ(t.list.rows.back(), (Row{std::to_string(whole + 1), "", "", "", ""}));
        }
        EXPECT_EQ(t.progress.calls.back(), "destroy");
    }
}

// Running out of memory while lines are read reaches the caller; the file is still closed and
// the progress window's destruction still asked for.
TEST(LoadCsvRows, AFailureWhileReadingReachesTheCaller) {
    Loaded t;
    std::string file = Header(15);
    for (int i = 0; i < 9000; ++i)
        file += "game,link\n";
    t.files.files["t.csv"] = file;
    // The read that throws falls about 100 bytes before the end, so most of the 9000 lines have
    // already been inserted.
    t.files.failReadsFrom = static_cast<std::int64_t>(file.size()) - 100;
    t.files.throwOnFailedRead = true;
    EXPECT_THROW(LoadCsvRows(t.list, t.progress, t.files, "t.csv", 16, kColumnMap), std::bad_alloc);
    EXPECT_EQ(t.files.stats.open, 0);
    // The rows loaded before the exception stay in the list.
    EXPECT_GT(t.list.rows.size(), 8000u);
    EXPECT_EQ(t.progress.calls.back(), "destroy");
}

} // namespace
} // namespace velmora::test
