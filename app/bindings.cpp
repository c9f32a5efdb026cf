/*
 * Runs a handler named by a window record by indexing a table of function pointers with the
 * HandlerId's value. Lambdas adapt the routines that ignore pointer arguments to the single shared
 * signature.
 */
#include "app/bindings.h"

#include "acquire/fetch.h"
#include "actions/link_actions.h"
#include "actions/search.h"

#include <array>

namespace velmora {
namespace {

using Handler = void (*)(HandlerContext&, const PointerArgs&);

// Indexed by HandlerId.
constexpr std::array<Handler, 7> kHandlers{
    [](HandlerContext& c, const PointerArgs&) { OnFetchClicked(c); },
    [](HandlerContext& c, const PointerArgs&) { OnSearchClicked(c); },
    [](HandlerContext& c, const PointerArgs&) { OnListRightClick(c); },
    [](HandlerContext& c, const PointerArgs& args) { OnListDoubleClick(c, args); },
    [](HandlerContext& c, const PointerArgs&) { OnOpenLinkSelected(c); },
    [](HandlerContext& c, const PointerArgs&) { OnCopyTitleSelected(c); },
    [](HandlerContext& c, const PointerArgs&) { OnCopyLinkSelected(c); },
};
// Ties the table's size to the last id. The order of the entries must still follow HandlerId by
// hand.
static_assert(static_cast<std::size_t>(HandlerId::CopyLinkSelected) + 1 == kHandlers.size());

} // namespace

void RunHandler(HandlerId handler, HandlerContext& context, const PointerArgs& args) {
    kHandlers[static_cast<std::size_t>(handler)](context, args);
}

} // namespace velmora
