#pragma once

#include "Shared/Lorvick/RawValue.h"

#include <string_view>

namespace vell::lorvick {

// What observers are told about: the names of the accessibility notifications. Each member's raw text is the
// platform's name for it: "AX" and the member's name with its first letter in upper case, but for the few listed
// in AXNotification.cpp.
#define LORVICK_NOTIFICATION_MEMBERS(X) \
    X(mainWindowChanged) X(focusedWindowChanged) X(focusedUIElementChanged) X(focusedTabChanged) \
    X(applicationActivated) X(applicationDeactivated) X(applicationHidden) X(applicationShown) \
    X(windowCreated) X(windowMoved) X(windowResized) X(windowMiniaturized) X(windowDeminiaturized) \
    X(drawerCreated) X(sheetCreated) X(uiElementDestroyed) X(valueChanged) X(titleChanged) X(resized) X(moved) \
    X(created) X(layoutChanged) X(helpTagCreated) X(selectedTextChanged) X(rowCountChanged) \
    X(selectedChildrenChanged) X(selectedRowsChanged) X(selectedColumnsChanged) X(loadComplete) X(rowExpanded) \
    X(rowCollapsed) X(selectedCellsChanged) X(unitsChanged) X(selectedChildrenMoved) X(announcementRequested)

enum class AXNotification {
#define LORVICK_MEMBER(member) member,
    LORVICK_NOTIFICATION_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
};

template <>
struct RawValueTraits<AXNotification> {
    using Raw = std::string_view;
    static std::string_view of(AXNotification member);
    // The member whose raw text is exactly `raw` (letter case counts); none for any other text.
    static std::optional<AXNotification> from(std::string_view raw);
};

}  // namespace vell::lorvick
