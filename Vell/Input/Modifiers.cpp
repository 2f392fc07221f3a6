#include "Vell/Input/Modifiers.h"

#include "Platform/Events/HotKeys.h"

#include <array>

namespace vell {

namespace {

struct Member {
    Modifiers modifier;
    const char* symbol;
    std::uint32_t carbonMask;
    EventFlags eventFlag;
};

// In the order the symbols are shown.
constexpr std::array<Member, 4> kMembers = {{
    {Modifiers::control, "\u2303", carbonModifiers::controlKey, EventFlags::control},
    {Modifiers::option, "\u2325", carbonModifiers::optionKey, EventFlags::option},
    {Modifiers::shift, "\u21E7", carbonModifiers::shiftKey, EventFlags::shift},
    {Modifiers::command, "\u2318", carbonModifiers::cmdKey, EventFlags::command},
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

std::string Modifiers::symbols() const {
    std::string symbols;
    for (const Member& member : kMembers) {
        if (contains(member.modifier)) symbols += member.symbol;
    }
    return symbols;
}

std::uint32_t Modifiers::carbonFlags() const {
    std::uint32_t flags = 0;
    for (const Member& member : kMembers) {
        if (contains(member.modifier)) flags |= member.carbonMask;
    }
    return flags;
}

}  // namespace vell
