#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/WindowServer/WindowDescriptionKeys.h"
#include "Platform/WindowServer/WindowServer.h"

#include <vector>

namespace vell::test {

// The descriptions of the status-item windows among the menu-bar windows the window server lists to this process.
inline std::vector<PropertyList> statusItemWindowDescriptions(WindowServer& windowServer) {
    std::vector<WindowID> list(256);
    std::int32_t count = 0;
    windowServer.getProcessMenuBarWindowList(list, count);
    list.resize(static_cast<std::size_t>(count));
    std::vector<PropertyList> items;
    for (const auto& description : windowServer.windowListCreateDescriptionFromArray(list)) {
        if (description.at(kCGWindowLayer) == windowLevels::status) items.push_back(description);
    }
    return items;
}

}  // namespace vell::test
