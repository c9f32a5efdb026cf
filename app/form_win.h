// Windows built from window records. A Form is what the program knows of one loaded window:
// its record, its controls, and the state that the window rules keep. The FormEnvironment is
// what all windows share while the program runs.
#pragma once

#include "app/handler_context.h"
#include "app/window_record.h"
#include "kit/handles_win.h"

#include <windows.h>

#include <array>
#include <functional>
#include <vector>

namespace velmora {

class FormEnvironment;

// A loaded window. It belongs to its window and is freed when the window is destroyed.
struct Form {
    FormEnvironment* environment = nullptr;
    const WindowRecord* record = nullptr;
    HWND hwnd = nullptr;
    std::vector<HWND> controls;  // parallel to record->components; null for menus
    HWND lastFocus = nullptr;    // the control that had the focus at the last deactivation
    HFONT font = nullptr;        // the window's own font; a stock object, never freed
    bool pendingDestroy = false; // a destroy request is on its way
    Form** watcher = nullptr;    // set to null when the window is destroyed
    bool ownedByWindow = false;  // from a successful creation on, the window frees the Form

    HWND Control(Role role) const;
    // Index of the component whose window is exactly `hwnd`, or -1.
    int ComponentOf(HWND hwnd) const;
};

// Loads a window from its record; null when it cannot be created.
using FormLoader = std::function<Form*(const WindowRecord&)>;

// How a kind of control is made: its window class and styles (the record adds visibility,
// disabling and the tab stop), and what is done to it once it exists.
struct ControlKind {
    const char* className = nullptr; // null: the kind cannot be made
    DWORD exStyle = 0;
    DWORD style = 0;
    void (*setUp)(HWND control, const ComponentRecord& record) = nullptr;
};

class FormEnvironment {
public:
    // Registers the window class and loads the icons. There is one environment a process.
    explicit FormEnvironment(HINSTANCE instance);
    ~FormEnvironment();
    FormEnvironment(const FormEnvironment&) = delete;
    FormEnvironment& operator=(const FormEnvironment&) = delete;

    bool Ready() const { return ready_; }
    HINSTANCE Instance() const { return instance_; }

    // The kinds of control: the standard ones are known; the program brings its own (the list
    // and the progress bar) through SetControlKind.
    const ControlKind& KindOf(ComponentKind kind) const;
    void SetControlKind(ComponentKind kind, const ControlKind& how);

    // What every handler is given while the program runs; null before and after, when bound
    // events run nothing.
    void SetHandlerContext(HandlerContext* context) { context_ = context; }
    HandlerContext* Context() const { return context_; }

    // Loads a window by the window rules. Null when it cannot be created.
    Form* Load(const WindowRecord& record);
    FormLoader Loader() {
        return [this](const WindowRecord& record) { return Load(record); };
    }

    // The windows that exist; from MarkEventLoopEntered on, the last one's end posts the quit
    // message.
    int LiveForms() const { return liveForms_; }
    void MarkEventLoopEntered() { loopEntered_ = true; }
    void FormCreated();
    void FormDestroyed();
    // The program's icons, for a new window's caption and task bar button.
    void GiveIcons(HWND hwnd) const;

private:
    HINSTANCE instance_;
    bool ready_ = false; // the class is registered
    kit::UniqueIcon bigIcon_, smallIcon_;
    std::array<ControlKind, kComponentKindCount> kinds_;
    HandlerContext* context_ = nullptr;
    int liveForms_ = 0;
    bool loopEntered_ = false;
};

// The Form of a window of the program's own class in this process, or null for any other
// window: the one way from an HWND to its Form.
Form* FormOfWindow(HWND hwnd) noexcept;

// Raises an event of a component: the handler that its record binds, if any, runs with the
// environment's context, through the one guard. Every event of the program comes this way.
void RaiseEvent(const Form& form, int component, const Event& event,
                const PointerArgs& args = {}) noexcept;

} // namespace velmora
