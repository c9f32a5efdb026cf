/*
 * Checks the main window record and the rules applied to it: centring, tab order, handler look-up
 * by role and event, the code page 936 texts, the message box style, the exit routine list and the
 * release of the clipboard text at exit.
 */
#include "acquire/fetch.h"
#include "actions/link_actions.h"
#include "actions/search.h"
#include "app/clipboard_text.h"
#include "app/exit_routines.h"
#include "app/main_window_record.h"
#include "app/message_box.h"
#include "app/window_rules.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The expectations fit an 831 by 514 window: (1920 - 831) / 2 is 544 and (1080 - 514) / 2 is 283.
// A screen smaller than the window gives a negative origin.
TEST(WindowRules, CentresBySignedDivisionTowardZero) {
    struct Case {
        int screenWidth, screenHeight;
        Point expected;
    } const cases[] = {
        {1920, 1080, {544, 283}}, {1024, 768, {96, 127}},
        {800, 600, {-15, 43}}, // (800 - 831) / 2 is -15.5, kept negative and cut toward zero
        {831, 514, {0, 0}},       {830, 513, {0, 0}}, // -0.5 rounds to 0, not -1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentredOrigin(c.screenWidth, c.screenHeight, kMainWindowRecord.width,
                                kMainWindowRecord.height),
                  c.expected)
            << c.screenWidth << "x" << c.screenHeight;
    }
}

std::vector<Role> RolesOf(const WindowRecord& record, const std::vector<std::size_t>& order) {
    std::vector<Role> roles;
    for (std::size_t i : order)
        roles.push_back(record.components[i].role);
    return roles;
}

TEST(WindowRules, MainWindowTabOrderIsReverseRecordOrderForEqualIndices) {
    EXPECT_EQ(RolesOf(kMainWindowRecord, TabOrder(kMainWindowRecord)),
              (std::vector<Role>{Role::GameList, Role::FetchButton, Role::SearchBox,
                                 Role::SearchButton}));
}

// Tab order sorts by tabIndex and puts the later component first among equal indices, so
// NoticeLabel precedes SearchButton. The hidden box, the disabled list and the non-stop label are
// left out.
TEST(WindowRules, TabOrderSortsByIndexAndSkipsHiddenDisabledAndNonStops) {
    const ComponentRecord components[] = {
        {.kind = ComponentKind::PushButton,
         .role = Role::FetchButton,
         .tabStop = true,
         .tabIndex = 2},
        {.kind = ComponentKind::PushButton,
         .role = Role::SearchButton,
         .tabStop = true,
         .tabIndex = 1},
        {.kind = ComponentKind::EditBox,
         .role = Role::SearchBox,
         .visible = false,
         .tabStop = true},
        {.kind = ComponentKind::Label, .role = Role::AuthorLabel, .tabStop = false},
        {.kind = ComponentKind::ReportList,
         .role = Role::GameList,
         .disabled = true,
         .tabStop = true},
        {.kind = ComponentKind::Label, .role = Role::NoticeLabel, .tabStop = true, .tabIndex = 1},
    };
    const WindowRecord record{.caption = "t", .components = components};
    EXPECT_EQ(RolesOf(record, TabOrder(record)),
              (std::vector<Role>{Role::NoticeLabel, Role::SearchButton, Role::FetchButton}));
}

// Steps to the next entry, or to the previous one when the flag is true, wrapping at both ends. A
// focus outside the order goes to the first entry forward or the last entry backward.
TEST(WindowRules, NextInTabOrderWrapsBothWays) {
    const std::vector<std::size_t> order{6, 5, 4, 3};
    EXPECT_EQ(NextInTabOrder(order, 6, false), 5u);
    EXPECT_EQ(NextInTabOrder(order, 3, false), 6u);
    EXPECT_EQ(NextInTabOrder(order, 6, true), 3u);
    EXPECT_EQ(NextInTabOrder(order, 4, true), 5u);
    EXPECT_EQ(NextInTabOrder(order, 99, false), 6u); // focus outside the order
    EXPECT_EQ(NextInTabOrder(order, 99, true), 3u);
}

// The records bind the handler routines themselves.
TEST(MainWindowRecord, BindsEveryHandlerOnceToItsEvent) {
    // BoundHandler gives the handler bound to the event, or a false value when there is none. A
    // menu item is found by the index the event carries, so index 3 of three items, or ItemChosen
    // on a button, finds nothing.
    const auto handlerOf = [](Role role, Event event) {
        return BoundHandler(*FindComponent(kMainWindowRecord, role), event);
    };
    EXPECT_EQ(handlerOf(Role::FetchButton, Event{EventId::Click}), Bind<OnFetchClicked>());
    EXPECT_EQ(handlerOf(Role::SearchButton, Event{EventId::Click}), Bind<OnSearchClicked>());
    EXPECT_EQ(handlerOf(Role::GameList, Event{EventId::RightClick}), Bind<OnListRightClick>());
    EXPECT_EQ(handlerOf(Role::GameList, Event{EventId::LeftDoubleClick}),
              Bind<OnListDoubleClick>());
    EXPECT_FALSE(handlerOf(Role::GameList, Event{EventId::Click}));
    EXPECT_FALSE(handlerOf(Role::SearchBox, Event{EventId::Click}));

    const ComponentRecord& menu = *FindComponent(kMainWindowRecord, Role::ContextMenu);
    EXPECT_TRUE(menu.hidden);
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].handler, Bind<OnOpenLinkSelected>());
    EXPECT_EQ(menu.items[1].handler, Bind<OnCopyTitleSelected>());
    EXPECT_EQ(menu.items[2].handler, Bind<OnCopyLinkSelected>());
    // Menu items find their handlers by the same look-up as every other event.
    EXPECT_EQ(handlerOf(Role::ContextMenu, Event{EventId::ItemChosen, 1}),
              Bind<OnCopyTitleSelected>());
    EXPECT_FALSE(handlerOf(Role::ContextMenu, Event{EventId::ItemChosen, 3}));
    EXPECT_FALSE(handlerOf(Role::FetchButton, Event{EventId::ItemChosen, 0}));
}

// The notice is 48 bytes of code page 936 text, with a line break at bytes 18 and 19.
TEST(MainWindowRecord, TextsAreCodePage936Bytes) {
    const ComponentRecord& notice = *FindComponent(kMainWindowRecord, Role::NoticeLabel);
    EXPECT_EQ(notice.text.size(), 48u);
    EXPECT_EQ(notice.text.substr(18, 2), "\r\n");
    // "标题查找" in code page 936.
    EXPECT_EQ(FindComponent(kMainWindowRecord, Role::SearchButton)->text,
              "\xB1\xEA\xCC\xE2\xB2\xE9\xD5\xD2");
    EXPECT_EQ(kDefaultMessageTitle, "\xD0\xC5\xCF\xA2\xA3\xBA"); // "信息：", full-width colon
}

// MessageBoxStyle adds 0x2000 unless 0x1000 is set, and keeps other bits such as 0x10.
TEST(MessageBox, StyleIsTaskModalUnlessSystemModal) {
    EXPECT_EQ(MessageBoxStyle(0), 0x2000u);
    EXPECT_EQ(MessageBoxStyle(0x10), 0x2010u);
    EXPECT_EQ(MessageBoxStyle(0x1000), 0x1000u);
    EXPECT_EQ(MessageBoxStyle(0x2000), 0x2000u);
}

// Counters shared with the exit routine test. Second stores First's count times ten plus one, so
// 11 means First ran exactly once before Second.
int g_calls[3];
void First() {
    ++g_calls[0];
}
void Second() {
    g_calls[1] = g_calls[0] * 10 + 1;
}

// Adding First again is ignored, and a second RunAll leaves the count at one.
TEST(ExitRoutines, RunOnceInOrderOfAddingAndIgnoreRepeats) {
    ExitRoutineList list;
    list.Add(First);
    list.Add(Second);
    list.Add(First);
    list.RunAll();
    EXPECT_EQ(g_calls[0], 1);
    EXPECT_EQ(g_calls[1], 11); // Second ran after First
    list.RunAll();
    EXPECT_EQ(g_calls[0], 1);
}

// OnExit frees the text's storage, not just its contents, so the capacity falls back to that of a
// new string.
TEST(ExitRoutines, OnExitReleasesClipboardText) {
    ClipboardText = std::string(1000, 'x');
    OnExit();
    EXPECT_TRUE(ClipboardText.empty());
    EXPECT_EQ(ClipboardText.capacity(), std::string().capacity());
    OnExit(); // nothing held: does nothing
    EXPECT_TRUE(ClipboardText.empty());
}

} // namespace
} // namespace velmora
