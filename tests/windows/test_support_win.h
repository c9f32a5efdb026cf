// Helpers of the Windows tests: a loaded MainWindow with a recording event sink, real input,
// and a message pump that applies the program's own rules.
#pragma once

#include "acquire/fetch.h"
#include "actions/link_actions.h"
#include "actions/search.h"
#include "app/form_win.h"
#include "demo/real_input_win.h"
#include "ui/game_list_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

struct RecordedEvent {
    Handler handler; // the routine the record binds: Bind<OnListDoubleClick>(), ...
    int selectedRow; // SelectedRow of GameList when the event was raised
    int probed;      // what the test's probe yielded then
};

struct RecordingPorts;

// MainWindow, loaded in this process from a copy of its record whose bindings record each event
// before they run the handler the record binds (only when `run_` is set), brought to the
// foreground.
class MainWindowTest : public ::testing::Test {
public:
    MainWindowTest();
    ~MainWindowTest() override;
    // The recording bindings' way in.
    void Record(Handler handler, const PointerArgs& args);

protected:
    void SetUp() override;
    void TearDown() override;

    HWND Control(Role role) const { return form_->Control(role); }
    GameListControl& List() { return *list_; }

    Form* form_ = nullptr;
    HWND hwnd_ = nullptr;
    std::unique_ptr<GameListControl> list_;
    std::vector<RecordedEvent> events_;
    std::function<int()> probe_;    // asked at each event
    HandlerContext* run_ = nullptr; // when set, events also run their handlers with it

private:
    std::unique_ptr<RecordingPorts> ports_; // the context the environment is given
};

// The form environment of the tests that load the program's windows in their own process.
FormEnvironment& TestEnvironment();

// The progress window of this process and its bar, while they exist; null otherwise.
HWND ShownProgressWindow();
HWND ShownProgressBar();

// A context like `context` with another list.
HandlerContext WithList(const HandlerContext& context, ListPort& list);

// Handles messages by the program's rules until `done` holds or `timeoutMs` has passed.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000);
// Handles messages for a while, for input that must be seen not to have an effect.
void PumpFor(int ms);

// Real clicks at a place, with messages handled around them (PressKey and SendClick, which
// handle none, come from demo/real_input_win.h).
void ClickAt(POINT screen, bool right = false, int clicks = 1);

// The rectangle of a child window in its parent's client coordinates.
RECT ClientRectInParent(HWND child);
std::string WindowText(HWND hwnd);
// Waits, on any thread, for a visible top-level window of the class (and caption, if given).
HWND WaitForWindow(const char* className, const char* caption, int timeoutMs = 5000);

// The black pixels of the first row of a list of this process, once the list has been asked to
// redraw itself now: none while its redrawing is off. (Wine's list view keeps WS_VISIBLE through
// WM_SETREDRAW, so the style does not tell.)
int BlackPixelsOfFirstRow(HWND list);

// The bytes of a file; empty when there is none.
std::string FileBytes(const std::string& path);

// Path of a program beside the test program.
std::string BesideTestProgram(const char* fileName);

} // namespace velmora::test
