/*
 * Stores hot key claims by reference and looks them up by combination. Because add refuses a
 * combination that find already locates, even for the same owner, at most one registration can
 * match a key press.
 */
#include "Simulator/Model/HotKeyTable.h"

#include <algorithm>

namespace vell::sim {

std::uint32_t carbonModifiers(EventFlags flags) {
    std::uint32_t masks = 0;
    if (hasAll(flags, EventFlags::command)) masks |= vell::carbonModifiers::cmdKey;
    if (hasAll(flags, EventFlags::shift)) masks |= vell::carbonModifiers::shiftKey;
    if (hasAll(flags, EventFlags::option)) masks |= vell::carbonModifiers::optionKey;
    if (hasAll(flags, EventFlags::control)) masks |= vell::carbonModifiers::controlKey;
    return masks;
}

std::optional<EventHotKeyRef> HotKeyTable::add(Pid owner, HotKeyCombination combination, EventHotKeyID id,
                                               HotKeyHandler handler) {
    if (find(combination)) return std::nullopt;
    const EventHotKeyRef reference = nextReference_++;
    registrations_.emplace(reference, Registration{owner, combination, id, std::move(handler)});
    return reference;
}

bool HotKeyTable::remove(Pid owner, EventHotKeyRef reference) {
    const auto found = registrations_.find(reference);
    // Knowing a reference is not enough: one that belongs to another process gives false and its
    // registration stays.
    if (found == registrations_.end() || found->second.owner != owner) return false;
    registrations_.erase(found);
    return true;
}

void HotKeyTable::removeAll(Pid owner) {
    std::erase_if(registrations_, [owner](const auto& entry) { return entry.second.owner == owner; });
}

// The pointer leads into the map: it stays valid while other registrations come and go, but not
// once its own is removed.
const HotKeyTable::Registration* HotKeyTable::find(HotKeyCombination combination) const {
    const auto found = std::ranges::find_if(
        registrations_, [&](const auto& entry) { return entry.second.combination == combination; });
    return found == registrations_.end() ? nullptr : &found->second;
}

}  // namespace vell::sim
