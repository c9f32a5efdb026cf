// The title search against a fake list.
#include "actions/search.h"
#include "tests/native/fakes.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

// Bytes are compared, but a match counts only where a character begins, so it cannot start on a
// pair's second byte or straddle two characters. Empty searched text matches any non-empty text,
// but not empty text.
TEST(ContainsText, MatchesBytesAtCharacterStartsOnly) {
    struct Case {
        std::string text, searched;
        bool contains;
    } const cases[] = {
        {"alphabet", "alp", true},
        {"alphabet", "bet", true},
        {"alphabet", "ALP", false}, // no case folding
        {"alpha", "alphabet", false},
        {"", "", false},
        {"x", "", true},
        {"", "a", false},
        {"\x81\x61", "a", false}, // 0x61 is the second byte of the pair
        {"\x81\x61"
         "a",
         "a", true}, // the letter after the pair matches
        {"\xD3\xCE\xCF\xB7", "\xCF\xB7", true},
        {"\xD3\xCE\xCF\xB7", "\xCE\xCF", false}, // would straddle two characters
        {"ａ", "a", false},                      // no width folding
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsText(c.text, c.searched), c.contains) << c.text << " / " << c.searched;
}

// Wires the fake list, text box and other fake ports into a HandlerContext, and adds one row per
// name with the name in column 1.
struct SearchFixture {
    FakeList list;
    FakeTextBox box;
    OtherPorts other;
    HandlerContext context{list, box, other.desktop, other.automation, other.files, other.progress,
                           {},   {}};

    explicit SearchFixture(std::vector<std::string> names) {
        for (auto& name : names) {
            list.SetCellText(list.InsertRow(), 1, name);
        }
    }
    // Sets the search box, runs the click handler and returns the row it left selected.
    int Click(const std::string& text) {
        box.text = text;
        OnSearchClicked(context);
        return list.selected;
    }
};

// The search starts after the selected row and wraps past the last row to the top. Each hit
// focuses the list and scrolls its row into view.
TEST(OnSearchClicked, StepsThroughMatchesAndWraps) {
    SearchFixture t({"alpha", "beta", "alphabet"});
    t.list.selected = 0;
    EXPECT_EQ(t.Click("alp"), 2);
    EXPECT_EQ(t.Click("alp"), 0); // second pass from the top
    EXPECT_EQ(t.Click("alp"), 2);
    EXPECT_EQ(t.list.focusCalls, 3);
    EXPECT_EQ(t.list.ensureVisibleRow, 2);
}

// Without a match, the selection, focus and scrolling stay as they were, and on an empty list the
// selection stays -1.
TEST(OnSearchClicked, NoMatchChangesNothing) {
    for (const char* text : {"ALP", "alphabetical", "gamma"}) {
        SearchFixture t({"alpha", "beta", "alphabet"});
        t.list.selected = 1;
        EXPECT_EQ(t.Click(text), 1) << text;
        EXPECT_EQ(t.list.focusCalls, 0);
        EXPECT_EQ(t.list.ensureVisibleRow, -2); // never called
    }
    SearchFixture empty({});
    EXPECT_EQ(empty.Click("a"), -1);
    EXPECT_EQ(empty.list.focusCalls, 0);
}

TEST(OnSearchClicked, StartsAtTheTopWithoutASelectionAndWrapsAfterTheLastRow) {
    SearchFixture t({"beta", "alpha", "alphabet"});
    EXPECT_EQ(t.Click("alp"), 1);
    t.list.selected = 2;
    EXPECT_EQ(t.Click("alp"), 1);
}

TEST(OnSearchClicked, TheOnlyMatchingSelectedRowIsFoundAgain) {
    SearchFixture t({"beta", "alpha", "gamma"});
    t.list.selected = 1;
    EXPECT_EQ(t.Click("alp"), 1);
    EXPECT_EQ(t.list.focusCalls, 1);
    EXPECT_EQ(t.list.ensureVisibleRow, 1);
}

// Because empty text matches no empty name, rows 1 and 2 are skipped on the way from row 0 to row
// 3.
TEST(OnSearchClicked, AnEmptySearchTextSkipsRowsWithoutAName) {
    SearchFixture t({"a", "", "", "d"});
    t.list.selected = 0;
    EXPECT_EQ(t.Click(""), 3);
    EXPECT_EQ(t.Click(""), 0);
}

TEST(OnSearchClicked, DoesNotMatchOnASecondByte) {
    SearchFixture t({"\x81\x61", "\x81\x61"
                                 "a"});
    EXPECT_EQ(t.Click("a"), 1);
}

} // namespace
} // namespace velmora::test
