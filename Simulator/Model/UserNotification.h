#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Model/Process.h"

#include <string>

namespace vell::sim {

// A notification an application has handed to the system to show: shown at once, kept until the application
// replaces it by adding another of the same identifier.
struct UserNotification {
    Pid pid = 0;
    std::string identifier;
    std::string title;
    std::string body;
    // Text keys to property-list values, as JSON.
    nlohmann::json userInfo = nlohmann::json::object();

    bool operator==(const UserNotification&) const = default;
};

}  // namespace vell::sim
