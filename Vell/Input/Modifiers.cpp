/*
 * Converts the modifier set to and from Carbon masks and AppKit flags. The conversions loop over
 * one table, so a bit without a row is dropped in either direction, and a new modifier needs a row
 * here to be converted at all.
 */
#include "Vell/Input/Modifiers.h"

#include "Platform/AppKit/ShortcutText.h"
#include "Platform/Events/HotKeys.h"

#include <array>

namespace vell {

namespace {

// One modifier in its three forms: the set's own bit, the Carbon mask and the AppKit flag.
struct Member {
    Modifiers modifier;
    std::uint32_t carbonMask;
    EventFlags eventFlag;
};

constexpr std::array<Member, 4> kMembers = {{
    {Modifiers::control, carbonModifiers::controlKey, EventFlags::control},
    {Modifiers::option, carbonModifiers::optionKey, EventFlags::option},
    {Modifiers::shift, carbonModifiers::shiftKey, EventFlags::shift},
    {Modifiers::command, carbonModifiers::cmdKey, EventFlags::command},
}};

}  // namespace

Modifiers Modifiers::fromCarbonFlags(std::uint32_t carbonFlags) {
    Modifiers modifiers;
    for (const Member& member : kMembers) {
        if ((carbonFlags & member.carbonMask) != 0) modifiers = modifiers | member.modifier;
    }
    return modifiers;
}

Modifiers Modifiers::fromNSEventFlags(EventFlags flags) {
    Modifiers modifiers;
    for (const Member& member : kMembers) {
        if (hasAny(flags, member.eventFlag)) modifiers = modifiers | member.modifier;
    }
    return modifiers;
}

EventFlags Modifiers::eventFlags() const {
    EventFlags flags{};
    for (const Member& member : kMembers) {
        if (contains(member.modifier)) flags = flags | member.eventFlag;
    }
    return flags;
}

// Goes through the event flags, so bits outside the table yield no symbol.
std::string Modifiers::symbols() const { return modifierGlyphs(eventFlags()); }

std::uint32_t Modifiers::carbonFlags() const {
    std::uint32_t flags = 0;
    for (const Member& member : kMembers) {
        // A raw value of 9 gives controlKey | cmdKey; 16 matches no row and gives 0.
        if (contains(member.modifier)) flags |= member.carbonMask;
    }
    return flags;
}

}  // namespace vell
