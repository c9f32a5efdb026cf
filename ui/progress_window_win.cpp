/*
 * Shows a single progress window and drives its bar while a load holds the thread. The Form's
 * watcher points at form_, so the Form clears it when the window goes. Maximum and position are
 * kept here, clamped at zero, and written straight into the bar's state rather than sent as
 * messages.
 */
#include "ui/progress_window_win.h"

#include "app/destroy_request_win.h"
#include "ui/progress_rules.h"
#include "ui/progress_window_record.h"

#include <commctrl.h>

#include <algorithm>

namespace velmora {

ProgressWindowControl::~ProgressWindowControl() {
    // Detaches, so the Form never writes to form_ after this object is gone.
    if (form_)
        form_->watcher = nullptr;
}

bool ProgressWindowControl::ShowProgressWindow() {
    if (form_) {
        // A window already asked to close is not reused: it is destroyed now, and a fresh one is
        // loaded.
        if (!form_->pendingDestroy) {
            if (::IsIconic(form_->hwnd))
                ::ShowWindow(form_->hwnd, SW_RESTORE);
            else
                ::SetForegroundWindow(form_->hwnd);
            return true;
        }
        ::DestroyWindow(form_->hwnd); // its posted request goes with it; clears form_
    }
    form_ = loadForm_(kProgressWindowRecord);
    if (!form_)
        return false;
    form_->watcher = &form_;
    barState_ = ProgressBarStateOf(form_->Control(Role::ProgressBar));
    maximum_ = 100;
    position_ = 0;
    // Drawn now, frame and bar included, and put on the screen: the
    // caller holds the thread until the load ends.
    ::RedrawWindow(form_->hwnd, nullptr, nullptr,
                   RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PresentDrawing();
    return true;
}

void ProgressWindowControl::ApplyToBar() {
    if (!barState_)
        return;
    SetProgressBarRange(*barState_, 0, maximum_);
    SetProgressBarPosition(*barState_, ShownPosition(0, maximum_, position_));
}

void ProgressWindowControl::SetProgressMaximum(std::int32_t value) {
    if (!form_)
        return;
    maximum_ = std::max(value, 0);
    ApplyToBar();
}

void ProgressWindowControl::SetProgressPosition(std::int32_t value) {
    if (!form_)
        return;
    // The range is unchanged, so only the position is set, kept within 0 to maximum_.
    position_ = std::max(value, 0);
    if (barState_)
        SetProgressBarPosition(*barState_, ShownPosition(0, maximum_, position_));
}

void ProgressWindowControl::DestroyProgressWindow() {
    if (form_)
        RequestDestroy(*form_);
}

} // namespace velmora
