/*
 * Answers two lookups over the constant window records: a component's handler for an event, and a
 * component by role; both yield null when nothing matches.
 */
#include "app/window_record.h"

namespace velmora {

Handler BoundHandler(const ComponentRecord& component, const Event& event) {
    if (event.id == EventId::ItemChosen) {
        // Only a menu with an in-range item index yields an item's handler; the default index of
        // -1 finds none.
        if (component.kind != ComponentKind::Menu || event.item < 0 ||
            static_cast<std::size_t>(event.item) >= component.items.size())
            return nullptr;
        return component.items[static_cast<std::size_t>(event.item)].handler;
    }
    for (const EventBinding& binding : component.bindings) {
        if (binding.event == event.id)
            return binding.handler;
    }
    return nullptr;
}

const ComponentRecord* FindComponent(const WindowRecord& record, Role role) {
    for (const ComponentRecord& component : record.components) {
        if (component.role == role)
            return &component;
    }
    return nullptr;
}

} // namespace velmora
