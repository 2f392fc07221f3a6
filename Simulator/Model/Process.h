#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Workspace/ActivationPolicy.h"
#include "Simulator/Protocol/Identifiers.h"
#include "Simulator/Protocol/OwnerBehaviour.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vell::sim {

// The Dock owns the desktop's wallpaper windows, one a display.
inline constexpr std::string_view kDockBundleIdentifier = "com.apple.dock";

// A running process of the simulated Mac. Processes that connect to the simulator themselves (Vell and its
// services) are external: they live as long as their connection.
struct Process {
    Pid pid = 0;
    std::string bundleIdentifier;
    std::string name;
    std::string processName;  // the short command name the system reports for the process
    std::string bundlePath;
    std::string executablePath;
    std::vector<std::string> bundleFiles;  // relative to bundlePath
    WallInstant launchDate;
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    bool finishedLaunching = true;
    bool unresponsive = false;
    bool hasExtrasMenuBar = true;  // its tree offers one while it has items
    bool mainMenuHidden = false;   // while active, the menu bar shows no application menus
    bool external = false;
    OwnerBehaviour behaviour = OwnerBehaviour::normal;
    Duration eventDelay{};  // how much later events reach a `slow` process
    std::optional<std::string> teamIdentifier;  // the team its code is signed with; none when unsigned
    std::vector<std::string> urlSchemes;        // the URL schemes it registers, in lower case
    // The spacing of its variable-length items, read when it started: none takes the Mac's.
    std::optional<double> itemSpacing;
};

}  // namespace vell::sim
