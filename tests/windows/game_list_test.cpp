// GameList: its set-up, operations and events against the real list-view control.
#include "tests/windows/test_support_win.h"

#include "ui/game_list_columns.h"

#include <commctrl.h>

#include <algorithm>

namespace velmora::test {
namespace {

using GameList = MainWindowTest;

// Rows are numbered from 1 in column 0, and column 1 gets "game" plus the zero-based index. For
// example, three rows added to an empty list read "1"/"game 0", "2"/"game 1" and "3"/"game 2".
// Numbering follows the index that InsertRow returns.
void AddRows(ListPort& list, int count) {
    list.SetRedraw(false); // a list that repaints at every insert is slow under Wine
    for (int i = 0; i < count; ++i) {
        const int row = list.InsertRow();
        list.SetCellText(row, 0, std::to_string(row + 1));
        list.SetCellText(row, 1, "game " + std::to_string(row));
    }
    list.SetRedraw(true);
}

// Only the selected and focused bits are asked for, so other state bits never change the
// comparisons.
UINT ItemState(HWND list, int row) {
    return static_cast<UINT>(
        ::SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
}

int SelectedCount(HWND list) {
    return static_cast<int>(::SendMessageA(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// The columns must match kGameListColumns in width, header text and order, all left-aligned. Text
// is black on white, and no image list is set.
TEST_F(GameList, IsSetUpWithItsColumnsColoursAndExtendedStyle) {
    HWND list = Control(Role::GameList);
    EXPECT_EQ(::SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0),
              LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_INFOTIP);
    EXPECT_EQ(::SendMessageA(list, LVM_GETTEXTCOLOR, 0, 0), 0);
    EXPECT_EQ(::SendMessageA(list, LVM_GETTEXTBKCOLOR, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(::SendMessageA(list, LVM_GETBKCOLOR, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
    EXPECT_EQ(::SendMessageA(list, LVM_GETIMAGELIST, LVSIL_STATE, 0), 0);
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    ASSERT_EQ(::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 5);
    for (int i = 0; i < 5; ++i) {
        char text[64] = {};
        LVCOLUMNA column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.pszText = text;
        // The column text is read into a 64-byte buffer; a longer header would come back cut.
        column.cchTextMax = sizeof text;
        ASSERT_TRUE(::SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column)));
        EXPECT_EQ(column.cx, kGameListColumns[i].width) << i;
        EXPECT_EQ(std::string(text), kGameListColumns[i].header) << i;
        EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT) << i;
        EXPECT_EQ(column.iSubItem, i);
    }
    EXPECT_EQ(List().RowCount(), 0);
    EXPECT_EQ(List().SelectedRow(), -1);
}

// Subclasses of the list window, for what the tests must see or change of its answers.
WNDPROC g_listProc = nullptr;

// The index that the list is asked to insert at.
int g_insertedAt = -1;
// Records the index asked for by each insert and passes every message on to the saved procedure,
// so g_listProc must be set before this is installed.
LRESULT CALLBACK RecordInsertAt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LVM_INSERTITEMA)
        g_insertedAt = reinterpret_cast<const LVITEMA*>(lParam)->iItem;
    return ::CallWindowProcA(g_listProc, hwnd, message, wParam, lParam);
}

// Cell texts as Windows' list gives them: at most the buffer less one byte, and a two-byte
// character that does not fit whole left out, not cut. (Wine's list fills the whole buffer.)
LRESULT CALLBACK NeverSplitACharacter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The saved procedure answers every message first, so the list's state is real; only the text
    // answer is trimmed afterwards.
    LRESULT length = ::CallWindowProcA(g_listProc, hwnd, message, wParam, lParam);
    if (message != LVM_GETITEMTEXTA)
        return length;
    const auto& item = *reinterpret_cast<LVITEMA*>(lParam);
    // The walk steps over a lead byte of 0x80 or more together with the byte after it. For
    // example, five two-byte characters with cchTextMax 8 are capped at 7 bytes; i runs 0, 2, 4,
    // 6, 8, and 8 passes 7, so the length drops to 6 and three whole characters are kept.
    length = std::min<LRESULT>(length, item.cchTextMax - 1);
    LRESULT i = 0;
    while (i < length)
        i += static_cast<unsigned char>(item.pszText[i]) >= 0x80 ? 2 : 1;
    if (i > length) // the last character would be cut
        --length;
    item.pszText[length] = '\0';
    return length;
}

// The lengths sit on and around 511, 512 and 1023 bytes and go far past them. Whatever size
// GameList reads cells with, a text then ends just before, on or after a buffer edge.
TEST_F(GameList, CellsOfAnyLengthReadBackWhole) {
    const int row = List().InsertRow();
    for (std::size_t length : {0u, 1u, 510u, 511u, 512u, 600u, 1023u, 5000u}) {
        std::string text(length, 'x');
        // Every seven bytes a two-byte character is put in; the i + 1 < length check keeps the
        // pair inside the text.
        for (std::size_t i = 0; i + 1 < length; i += 7)
            text[i] = static_cast<char>(0xB0), text[i + 1] = static_cast<char>(0xA1); // "啊"
        List().SetCellText(row, 4, text);
        EXPECT_EQ(List().GetCellText(row, 4), text) << length;
    }
    // Texts of two-byte characters whose last one straddles the end of a buffer. Windows' list
    // never splits a character, so such a text comes back a byte short of filling the buffer;
    // Wine's does not stop short, so the list is made to answer as Windows' does.
    HWND list = Control(Role::GameList);
    // The subclass is installed here and the saved procedure is put back once the loop ends.
    g_listProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NeverSplitACharacter)));
    // With no lead, the characters start at even offsets; with "a", they start at odd ones. So for
    // any buffer size, one of the two texts has a character that straddles the buffer's end.
    for (std::size_t characters : {255u, 256u, 300u}) {
        for (const char* lead : {"", "a"}) {
            std::string text(lead);
            for (std::size_t i = 0; i < characters; ++i)
                text += "\xB0\xA1"; // "啊"
            List().SetCellText(row, 1, text);
            const std::string read = List().GetCellText(row, 1);
            EXPECT_EQ(read.size(), text.size()) << characters << " '" << lead << "'";
            EXPECT_TRUE(read == text);
        }
    }
    ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

// Negative rows, rows past the end, column 5 and column -1 read as empty. Writes to them change
// neither the row count nor existing cells.
TEST_F(GameList, RowsAndColumnsThatDoNotExistReadEmptyAndIgnoreWrites) {
    AddRows(List(), 3);
    EXPECT_EQ(List().GetCellText(-1, 1), "");
    EXPECT_EQ(List().GetCellText(3, 1), "");
    EXPECT_EQ(List().GetCellText(0, 5), "");
    EXPECT_EQ(List().GetCellText(0, -1), "");
    List().SetCellText(3, 1, "nowhere");
    List().SetCellText(-1, 1, "nowhere");
    List().SetCellText(0, 5, "nowhere");
    EXPECT_EQ(List().RowCount(), 3);
    EXPECT_EQ(List().GetCellText(0, 1), "game 0");
}

TEST_F(GameList, InsertRowAppendsAnEmptyRowAtTheEnd) {
    AddRows(List(), 4);
    HWND list = Control(Role::GameList);
    g_listProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordInsertAt)));
    // The subclass is only in place for this one call, so g_insertedAt holds the index of this
    // insert alone.
    EXPECT_EQ(List().InsertRow(), 4);
    ::SetWindowLongPtrA(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
    EXPECT_EQ(g_insertedAt, 4); // at the row count
    EXPECT_EQ(List().RowCount(), 5);
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(List().GetCellText(4, column), "");
    EXPECT_EQ(List().GetCellText(3, 1), "game 3"); // the rows before keep their order
    LVITEMA item{};
    item.mask = LVIF_PARAM | LVIF_STATE | LVIF_IMAGE | LVIF_INDENT;
    item.iItem = 4;
    // Every state bit is asked for, so any state set on the new row would show.
    item.stateMask = static_cast<UINT>(-1);
    ASSERT_TRUE(
        ::SendMessageA(Control(Role::GameList), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 0);
    EXPECT_EQ(item.state, 0u);
    EXPECT_EQ(item.iIndent, 0);
}

TEST_F(GameList, DeleteAllRowsEmptiesTheListAndTheSelection) {
    AddRows(List(), 5);
    List().SetSelectedRow(2);
    List().DeleteAllRows();
    EXPECT_EQ(List().RowCount(), 0);
    EXPECT_EQ(List().SelectedRow(), -1);
}

TEST_F(GameList, WritingSelectedRowSelectsOneRowWithFocusAndDoesNotScroll) {
    HWND list = Control(Role::GameList);
    AddRows(List(), 100);
    List().SetSelectedRow(2);
    List().SetSelectedRow(70);
    EXPECT_EQ(List().SelectedRow(), 70);
    EXPECT_EQ(SelectedCount(list), 1);
    // Selecting 70 after 2 moves both the selection and the focus. A top index of 0 shows the list
    // did not scroll to row 70.
    EXPECT_EQ(ItemState(list, 70), UINT{LVIS_SELECTED | LVIS_FOCUSED});
    EXPECT_EQ(ItemState(list, 2), 0u);
    EXPECT_EQ(::SendMessageA(list, LVM_GETTOPINDEX, 0, 0), 0);

    List().SetSelectedRow(100); // beyond the last row: nothing changes
    EXPECT_EQ(List().SelectedRow(), 70);
    List().SetSelectedRow(-5); // below -1 counts as -1
    EXPECT_EQ(List().SelectedRow(), -1);
    EXPECT_EQ(ItemState(list, 70), 0u);
    List().SetSelectedRow(-1); // nothing selected: nothing happens
    EXPECT_EQ(List().SelectedRow(), -1);
}

// Only the focus bit is set on row 1. SelectedRow goes by the selected state, so it still reports
// -1.
TEST_F(GameList, ARowWithOnlyTheFocusStateIsNotSelected) {
    AddRows(List(), 3);
    LVITEMA item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    ::SendMessageA(Control(Role::GameList), LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(List().SelectedRow(), -1);
}

TEST_F(GameList, EnsureRowVisibleScrollsTheWholeRowIntoView) {
    HWND list = Control(Role::GameList);
    AddRows(List(), 200);
    List().EnsureRowVisible(150);
    // LVM_GETITEMRECT reads the part of the item it should measure from left, so LVIR_BOUNDS goes
    // there.
    RECT row{LVIR_BOUNDS, 0, 0, 0}, client{};
    ::SendMessageA(list, LVM_GETITEMRECT, 150, reinterpret_cast<LPARAM>(&row));
    ::GetClientRect(list, &client);
    // Row 150's whole rectangle lies inside the client area, and the top index has moved off 0.
    EXPECT_GE(row.top, 0);
    EXPECT_LE(row.bottom, client.bottom);
    const LRESULT top = ::SendMessageA(list, LVM_GETTOPINDEX, 0, 0);
    EXPECT_GT(top, 0);
    // Rows out of range leave the scroll position where it was.
    List().EnsureRowVisible(-1);
    List().EnsureRowVisible(200);
    EXPECT_EQ(::SendMessageA(list, LVM_GETTOPINDEX, 0, 0), top);
}

TEST_F(GameList, RedrawOffKeepsNewRowsFromBeingPaintedUntilItIsOnAgain) {
    HWND list = Control(Role::GameList);
    List().SetRedraw(false);
    for (int i = 0; i < 10; ++i)
        List().SetCellText(List().InsertRow(), 1, "game");
    // No black pixels while redrawing is off, even though ten rows have text.
    EXPECT_EQ(BlackPixelsOfFirstRow(list), 0);
    List().SetRedraw(true);
    EXPECT_GT(BlackPixelsOfFirstRow(list), 10);
}

// The point is 80 pixels in from the row's left edge, at half its height, in screen coordinates as
// ClickAt expects.
POINT RowPoint(HWND list, int row) {
    RECT rect{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
    POINT point{rect.left + 80, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(list, &point);
    return point;
}

TEST_F(GameList, DoubleClickOnARowRaisesTheEventWithThatRowSelected) {
    AddRows(List(), 5);
    // A click count of 2 makes it a double click.
    ClickAt(RowPoint(Control(Role::GameList), 3), false, 2);
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].handler, Bind<OnListDoubleClick>());
    EXPECT_EQ(events_[0].selectedRow, 3);
}

TEST_F(GameList, DoubleClickOnTheEmptyAreaRaisesTheEventWithNoRowSelected) {
    HWND list = Control(Role::GameList);
    AddRows(List(), 2);
    List().SetSelectedRow(1);
    RECT client{};
    ::GetClientRect(list, &client);
    // A point 30 pixels above the client bottom lies below the two rows. The double click there
    // clears the earlier selection of row 1, so the event carries -1.
    POINT empty{200, client.bottom - 30};
    ::ClientToScreen(list, &empty);
    ClickAt(empty, false, 2);
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0].handler, Bind<OnListDoubleClick>());
    EXPECT_EQ(events_[0].selectedRow, -1);
}

TEST_F(GameList, DoubleClickOnTheHeaderRaisesNoEvent) {
    HWND list = Control(Role::GameList);
    HWND header = reinterpret_cast<HWND>(::SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT rect{};
    ::GetWindowRect(header, &rect);
    ClickAt({rect.left + 60, (rect.top + rect.bottom) / 2}, false, 2);
    // Nothing is awaited here, so messages are pumped for a fixed 200 ms before checking that no
    // event came.
    PumpFor(200);
    EXPECT_TRUE(events_.empty());
}

TEST_F(GameList, RightClickOnARowRaisesTheEventWithThatRowSelected) {
    AddRows(List(), 5);
    ClickAt(RowPoint(Control(Role::GameList), 2), true);
    ASSERT_TRUE(PumpUntil([&] { return !events_.empty(); }));
    EXPECT_EQ(events_[0].handler, Bind<OnListRightClick>());
    EXPECT_EQ(events_[0].selectedRow, 2);
}

} // namespace
} // namespace velmora::test
