// ProgressWindow and the Progress port over it.
#pragma once

#include "app/form_win.h"
#include "ui/progress_bar_win.h"
#include "ui/progress_port.h"

namespace velmora {

class ProgressWindowControl final : public ProgressPort {
public:
    explicit ProgressWindowControl(FormLoader loadForm) : loadForm_(std::move(loadForm)) {}
    ~ProgressWindowControl();
    ProgressWindowControl(const ProgressWindowControl&) = delete;
    ProgressWindowControl& operator=(const ProgressWindowControl&) = delete;

    bool ShowProgressWindow() override;
    // Without a window (it could not be created) these do nothing, so that a load goes on.
    void SetProgressMaximum(std::int32_t value) override;
    void SetProgressPosition(std::int32_t value) override;
    void DestroyProgressWindow() override;

private:
    void ApplyToBar();

    FormLoader loadForm_;
    Form* form_ = nullptr; // the window while it exists: its Form clears this when it goes
    ProgressBarState* barState_ = nullptr; // the bar's, valid while form_ is set
    std::int32_t maximum_ = 100;
    std::int32_t position_ = 0;
};

} // namespace velmora
