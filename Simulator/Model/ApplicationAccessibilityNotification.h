#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/Process.h"

#include <string>

namespace vell::sim {

// A notification an application posted of its own accessibility object for assistive applications (such as an
// announcement for screen readers to speak), with its user information as the accessibility values travel.
struct ApplicationAccessibilityNotification {
    Pid pid = 0;
    std::string notification;
    nlohmann::json info;

    bool operator==(const ApplicationAccessibilityNotification&) const = default;
};

}  // namespace vell::sim
