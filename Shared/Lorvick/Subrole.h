#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <string_view>

namespace vell::lorvick {

// What kind of its role an element is: the value of its "AXSubrole". Each member's raw text is the platform's name
// for it: "AX" and the member's name with its first letter in upper case, but for the few listed in Subrole.cpp.
#define LORVICK_SUBROLE_MEMBERS(X) \
    X(unknown) X(closeButton) X(zoomButton) X(minimizeButton) X(toolbarButton) X(tableRow) X(outlineRow) \
    X(secureTextField) X(standardWindow) X(dialog) X(systemDialog) X(floatingWindow) X(systemFloatingWindow) \
    X(incrementArrow) X(decrementArrow) X(incrementPage) X(decrementPage) X(searchField) X(textAttachment) \
    X(textLink) X(timeline) X(sortButton) X(ratingIndicator) X(contentList) X(definitionList) \
    X(fullScreenButton) X(toggle) X(switchSubrole) X(descriptionList)

enum class Subrole {
#define LORVICK_MEMBER(member) member,
    LORVICK_SUBROLE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
};

template <>
struct RawValueTraits<Subrole> {
    using Raw = std::string_view;
    static std::string_view of(Subrole member);
    // The member whose raw text is exactly `raw` (letter case counts); none for any other text.
    static std::optional<Subrole> from(std::string_view raw);
};

}  // namespace vell::lorvick
