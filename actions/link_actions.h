#pragma once

#include "app/handler_context.h"

#include <string>
#include <string_view>

namespace velmora {

class DesktopPort;

// The registered class whose handler opens a link: for a scheme of the allow-list, in any case,
// followed by ":", that scheme in lower case; for a web address that starts with "www." in any
// case, "http". Empty for any other text, which is never opened.
std::string_view LinkHandlerClass(std::string_view text);

// Hands a link unchanged to the "open" action of its scheme's handler, when it has one of the
// allow-list; anything else is dropped without a word, as a link that fails to open.
void OpenLink(DesktopPort& desktop, const std::string& text);

void OnListRightClick(HandlerContext& context);
void OnListDoubleClick(HandlerContext& context, const PointerArgs& args);
void OnOpenLinkSelected(HandlerContext& context);
void OnCopyTitleSelected(HandlerContext& context);
void OnCopyLinkSelected(HandlerContext& context);

} // namespace velmora
