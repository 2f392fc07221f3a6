#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <string_view>

namespace vell::lorvick {

// What an element is: the value of its "AXRole". Each member's raw text is the platform's name for it: "AX" and
// the member's name with its first letter in upper case, but for the few listed in Role.cpp.
#define LORVICK_ROLE_MEMBERS(X) \
    X(unknown) X(button) X(radioButton) X(checkBox) X(slider) X(tabGroup) X(textField) X(staticText) \
    X(textArea) X(scrollArea) X(popUpButton) X(menuButton) X(table) X(application) X(group) X(radioGroup) \
    X(list) X(scrollBar) X(valueIndicator) X(image) X(menuBar) X(menu) X(menuItem) X(menuBarItem) X(column) \
    X(row) X(toolbar) X(busyIndicator) X(progressIndicator) X(window) X(drawer) X(systemWide) X(outline) \
    X(incrementor) X(browser) X(comboBox) X(splitGroup) X(splitter) X(colorWell) X(growArea) X(sheet) \
    X(helpTag) X(matte) X(ruler) X(rulerMarker) X(link) X(disclosureTriangle) X(grid) X(relevanceIndicator) \
    X(levelIndicator) X(cell) X(popover) X(layoutArea) X(layoutItem) X(handle)

enum class Role {
#define LORVICK_MEMBER(member) member,
    LORVICK_ROLE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
};

template <>
struct RawValueTraits<Role> {
    using Raw = std::string_view;
    static std::string_view of(Role member);
    // The member whose raw text is exactly `raw` (letter case counts); none for any other text.
    static std::optional<Role> from(std::string_view raw);
};

}  // namespace vell::lorvick
