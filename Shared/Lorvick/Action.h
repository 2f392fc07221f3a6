#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <string_view>

namespace vell::lorvick {

// What elements can be told to do. Each member's raw text is the platform's name for it: "AX" and the member's
// name with its first letter in upper case, but for the few listed in Action.cpp. The member `deleteAction` stands
// for the platform's "AXDelete", whose own name is a keyword of the language.
#define LORVICK_ACTION_MEMBERS(X) \
    X(press) X(increment) X(decrement) X(confirm) X(pick) X(cancel) X(raise) X(showMenu) X(deleteAction) \
    X(showAlternateUI) X(showDefaultUI)

enum class Action {
#define LORVICK_MEMBER(member) member,
    LORVICK_ACTION_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
};

template <>
struct RawValueTraits<Action> {
    using Raw = std::string_view;
    static std::string_view of(Action member);
    // The member whose raw text is exactly `raw` (letter case counts); none for any other text.
    static std::optional<Action> from(std::string_view raw);
};

}  // namespace vell::lorvick
