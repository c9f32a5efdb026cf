// The link handlers and the link allow-list against fakes.
#include "actions/link_actions.h"
#include "app/clipboard_text.h"
#include "tests/native/fakes.h"

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using Calls = std::vector<std::string>;

// Which handler gets a link. The allow-list decides; the class is the only thing the shell is
// told about the text, so a traversal behind an allowed start goes to that scheme's handler and
// is never read as a path.
TEST(LinkHandlerClass, AllowsOnlyWebAndDownloadSchemesAndNamesTheirHandler) {
    // Each link paired with the handler class it should get.
    struct Case {
        const char* text;
        const char* handlerClass; // "": never opened
    } const cases[] = {
        {"http://example.org/a", "http"},
        {"HTTPS://example.org/a", "https"},
        {"Ftp://files.example.org/", "ftp"},
        {"magnet:?xt=urn:btih:00", "magnet"},
        {"ed2k://|file|a|1|0|/", "ed2k"},
        {"thunder://QUFodHRw", "thunder"},
        {"www.example.com/g/1", "http"}, // a web address without its scheme
        {"WWW.Example.com", "http"},
        {"www.", "http"},
        // Traversals behind every allowed start: they go to the scheme's handler, as they are.
        {"www.\\..\\..\\..\\marker\\marker.exe", "http"},
        {"WWW.example.com/../../../marker/marker.exe", "http"},
        {"http:\\..\\..\\marker\\marker.exe", "http"},
        {"http://x/../../../marker/marker.exe", "http"},
        {"https:..\\..\\marker.exe", "https"},
        {"ftp://../../marker.exe", "ftp"},
        {"magnet:..\\..\\marker.exe", "magnet"},
        {"ed2k:/../../marker.exe", "ed2k"},
        {"thunder://../../../marker/marker.exe", "thunder"},
        {"www", ""},
        {"wwwexample.com", ""},
        {" www.example.com", ""},
        {"\\\\www.example.com\\share", ""},
        {"", ""},
        {"C:\\Windows\\System32\\cmd.exe", ""},
        {"..\\..\\marker\\marker.exe", ""},
        {"\\\\host\\share\\x.exe", ""},
        {"file:///C:/Windows/System32/calc.exe", ""},
        {"ms-msdt:/id PCWDiagnostic", ""},
        {"search-ms:query=x", ""},
        {"javascript:alert(1)", ""},
        {" http://example.org", ""}, // no trimming
        {"httpx://example.org", ""},
        {"example.org", ""},
        {"cmd.exe /c http://x", ""},
    };
    // The expected class is always lower case, whatever the case of the link's start.
    for (const Case& c : cases)
        EXPECT_EQ(LinkHandlerClass(c.text), c.handlerClass) << c.text;
}

// Only the three texts with an allowed start reach OpenWithHandler, each unchanged, traversal and
// case included. The path and the empty text produce no call.
TEST(OpenLink, HandsTheTextUnchangedToItsSchemesHandlerOnly) {
    FakeDesktop desktop;
    for (const char* text :
         {"HTTP://x/../../a.exe", "www.\\..\\a.exe", "Magnet:?xt=1", "C:\\a.exe", ""})
        OpenLink(desktop, text);
    EXPECT_EQ(desktop.calls, (Calls{"open http HTTP://x/../../a.exe", "open http www.\\..\\a.exe",
                                    "open magnet Magnet:?xt=1"}));
}

// Row 0 has a title and an https link. Row 1 has a title and an empty link column. ClipboardText
// is a global, so it is set to a known value here and cleared on destruction, keeping one test
// from seeing another's text.
struct Fixture {
    FakeList list;
    FakeDesktop desktop;
    OtherPorts other;
    // The last two members are left empty, as these tests run no fetch.
    HandlerContext context{list,        other.searchBox, desktop, other.automation,
                           other.files, other.progress,  {},      {}};
    Fixture() {
        // The list is empty, so this is row 0.
        const int row = list.InsertRow();
        list.SetCellText(row, 1, "\xD3\xCE\xCF\xB7 1"); // "游戏 1"
        list.SetCellText(row, 2, "https://example.org/g1");
        // Column 2 of row 1 keeps the empty text that InsertRow gave it.
        list.SetCellText(list.InsertRow(), 1, "no link");
        ClipboardText = "before";
    }
    ~Fixture() { ClipboardText.clear(); }
};

// The selection starts at kNoRow. Both copies still call CopyToClipboard, with empty text,
// replacing the desktop's "old" and ClipboardText's "before".
TEST(LinkActions, WithNoRowSelectedOpeningDoesNothingAndCopiesLeaveAnEmptyText) {
    Fixture t;
    OnListDoubleClick(t.context, {});
    OnOpenLinkSelected(t.context);
    EXPECT_TRUE(t.desktop.calls.empty());
    OnCopyTitleSelected(t.context);
    EXPECT_EQ(ClipboardText, "");
    OnCopyLinkSelected(t.context);
    EXPECT_EQ(t.desktop.calls, (Calls{"copy ", "copy "}));
    EXPECT_EQ(t.desktop.clipboard, "");
}

// The box, whose text ends with the link and style 0, comes before the open.
TEST(LinkActions, OpenLinkShowsTheLinkThenOpensIt) {
    Fixture t;
    t.list.selected = 0;
    OnOpenLinkSelected(t.context);
    EXPECT_EQ(t.desktop.calls, (Calls{"box \xD0\xC5\xCF\xA2\xA3\xBA|\xC1\xB4\xBD\xD3\xCE\xAA"
                                      "https://example.org/g1|0",
                                      "open https https://example.org/g1"}));
}

// The box is shown with nothing after its prefix. Neither action opens the empty link, so the log
// holds one call.
TEST(LinkActions, ARowWithAnEmptyLinkShowsTheBoxAloneAndOpensNothing) {
    Fixture t;
    t.list.selected = 1;
    OnOpenLinkSelected(t.context);
    EXPECT_EQ(t.desktop.calls, (Calls{"box \xD0\xC5\xCF\xA2\xA3\xBA|\xC1\xB4\xBD\xD3\xCE\xAA|0"}));
    OnListDoubleClick(t.context, {});
    EXPECT_EQ(t.desktop.calls.size(), 1u);
}

// Unlike OnOpenLinkSelected, no box comes before the open.
TEST(LinkActions, DoubleClickOpensAtOnceWithoutABox) {
    Fixture t;
    t.list.selected = 0;
    OnListDoubleClick(t.context, {10, 20, 1});
    EXPECT_EQ(t.desktop.calls, (Calls{"open https https://example.org/g1"}));
}

// The path gets no handler class, so the box alone is logged and the double click adds nothing.
TEST(LinkActions, AHostileLinkIsShownButNotOpened) {
    Fixture t;
    t.list.SetCellText(0, 2, "C:\\Windows\\System32\\cmd.exe");
    t.list.selected = 0;
    OnOpenLinkSelected(t.context);
    OnListDoubleClick(t.context, {});
    ASSERT_EQ(t.desktop.calls.size(), 1u);
    EXPECT_EQ(t.desktop.calls[0].substr(0, 4), "box ");
}

// The clipboard and ClipboardText each follow the latest copy.
TEST(LinkActions, CopyingTitleThenLinkLeavesTheLink) {
    Fixture t;
    t.list.selected = 0;
    OnCopyTitleSelected(t.context);
    EXPECT_EQ(t.desktop.clipboard, "\xD3\xCE\xCF\xB7 1");
    OnCopyLinkSelected(t.context);
    EXPECT_EQ(t.desktop.clipboard, "https://example.org/g1");
    EXPECT_EQ(ClipboardText, "https://example.org/g1");
}

// CopyToClipboard returns false and the desktop keeps "old", yet ClipboardText still takes the
// link.
TEST(LinkActions, AHeldClipboardKeepsItsContentsButClipboardTextIsReplaced) {
    Fixture t;
    t.list.selected = 0;
    t.desktop.clipboardHeld = true;
    OnCopyLinkSelected(t.context);
    EXPECT_EQ(t.desktop.clipboard, "old");
    EXPECT_EQ(ClipboardText, "https://example.org/g1");
}

// One popup at kNoRow and one with row 1 selected.
TEST(LinkActions, RightClickPopsUpTheMenuWithOrWithoutASelection) {
    Fixture t;
    OnListRightClick(t.context);
    t.list.selected = 1;
    OnListRightClick(t.context);
    EXPECT_EQ(t.desktop.calls, (Calls{"popup", "popup"}));
}

} // namespace
} // namespace velmora::test
