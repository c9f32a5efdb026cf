#include "actions/link_actions.h"

#include "kit/ascii.h"

#include "app/clipboard_text.h"
#include "app/desktop_port.h"
#include "ui/game_list_columns.h"
#include "ui/list_port.h"

#include <array>

namespace velmora {
namespace {

// The catalogue comes over plain HTTP from a server we do not control, and the shell's
// "open" starts whatever it is given: programs, files on shares, protocol handlers. Only the
// schemes of web and download links are handed on, and web addresses written without a scheme,
// which go to the handler of "http" as the shell would send them.
constexpr std::array<std::string_view, 6> kOpenableSchemes{
    "http", "https", "ftp", "magnet", "ed2k", "thunder",
};
constexpr std::string_view kWebAddressStart = "www.";
constexpr std::string_view kWebAddressClass = "http";

constexpr std::string_view kLinkIs = "链接为";

void CopyCell(HandlerContext& context, int column) {
    const int row = context.gameList.SelectedRow(); // -1 included: its cells read empty
    ClipboardText = context.gameList.GetCellText(row, column);
    context.desktop.CopyToClipboard(ClipboardText);
}

} // namespace

std::string_view LinkHandlerClass(std::string_view text) {
    if (kit::StartsWithIgnoringAsciiCase(text, kWebAddressStart))
        return kWebAddressClass;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return {};
    const std::string_view scheme = text.substr(0, colon);
    for (std::string_view allowed : kOpenableSchemes) {
        if (kit::EqualsIgnoringAsciiCase(scheme, allowed))
            return allowed;
    }
    return {};
}

void OpenLink(DesktopPort& desktop, const std::string& text) {
    // Never the shell's own reading of the text: it takes what it does not read as an absolute
    // URL ("www.\..\x.exe", and under Wine even "http://x/../../x.exe") for a path relative
    // to the working folder, and starts the program there. The scheme's handler gets it instead.
    const std::string_view handlerClass = LinkHandlerClass(text);
    if (!handlerClass.empty())
        desktop.OpenWithHandler(handlerClass, text);
}

void OnListRightClick(HandlerContext& context) {
    context.desktop.PopUpMenu(Role::ContextMenu);
}

void OnListDoubleClick(HandlerContext& context, const PointerArgs&) {
    const int row = context.gameList.SelectedRow();
    if (row == kNoRow)
        return;
    OpenLink(context.desktop, context.gameList.GetCellText(row, kColumnLink));
}

void OnOpenLinkSelected(HandlerContext& context) {
    const int row = context.gameList.SelectedRow();
    if (row == kNoRow)
        return;
    const std::string link = context.gameList.GetCellText(row, kColumnLink);
    context.desktop.ShowMessageBox(std::string(kLinkIs) + link, 0);
    OpenLink(context.desktop, link);
}

void OnCopyTitleSelected(HandlerContext& context) {
    CopyCell(context, kColumnGameName);
}

void OnCopyLinkSelected(HandlerContext& context) {
    CopyCell(context, kColumnLink);
}

} // namespace velmora
