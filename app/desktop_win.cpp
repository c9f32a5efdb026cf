#include "app/desktop_win.h"

#include "app/menus_win.h"
#include "app/message_box_win.h"
#include "kit/handles_win.h"
#include "kit/wide_text_win.h"

#include <shellapi.h>

#include <cstring>

namespace velmora {
void Win32Desktop::ShowMessageBox(std::string_view text, std::uint32_t style,
                                  std::string_view title) {
    velmora::ShowMessageBox(text, style, title, nullptr);
}

bool Win32Desktop::CopyToClipboard(const std::string& text) {
    kit::ClipboardScope clipboard;
    if (!clipboard.Open())
        return false; // another program holds it: its contents stay
    ::EmptyClipboard();
    kit::UniqueGlobal block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1));
    if (!block)
        return false;
    void* bytes = ::GlobalLock(block.Get());
    if (!bytes)
        return false;
    std::memcpy(bytes, text.c_str(), text.size() + 1);
    ::GlobalUnlock(block.Get());
    if (!::SetClipboardData(CF_TEXT, block.Get()))
        return false;
    block.Release(); // the clipboard owns it now
    return true;
}

void Win32Desktop::OpenWithHandler(std::string_view handlerClass, const std::string& text) {
    // SEE_MASK_CLASSNAME: the class's own "open" command gets the text; the shell neither
    // looks for a file of that name nor reads it as a path. No error box: failures are silent.
    const std::string className(handlerClass);
    SHELLEXECUTEINFOA execute{sizeof execute};
    execute.fMask = SEE_MASK_CLASSNAME | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = "open";
    execute.lpFile = text.c_str();
    execute.lpClass = className.c_str();
    execute.nShow = SW_SHOWNORMAL;
    ::ShellExecuteExA(&execute);
}

void Win32Desktop::PopUpMenu(Role role) {
    if (!mainWindow_)
        return;
    const auto& components = mainWindow_->record->components;
    for (std::size_t component = 0; component < components.size(); ++component) {
        if (components[component].role != role || components[component].kind != ComponentKind::Menu)
            continue;
        const kit::UniqueMenu popup = BuildMenu(*mainWindow_->record, component); // afresh
        if (!popup)
            return;
        POINT cursor{};
        ::GetCursorPos(&cursor);
        // Without TPM_RETURNCMD the choice comes back as a posted WM_COMMAND, so its handler
        // runs after the menu has closed and this handler has returned.
        ::TrackPopupMenu(popup.Get(), TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, cursor.x + 3,
                         cursor.y + 3, 0, mainWindow_->hwnd, nullptr);
        return;
    }
}

std::string Win32TextBox::Text() const {
    return kit::WindowText(hwnd_);
}

} // namespace velmora
