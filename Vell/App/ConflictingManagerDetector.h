#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vell {

class Workspace;

// The warning at launch that another menu-bar manager is running, shown at every launch that finds one. Main
// thread only.
struct ConflictingManagerDetector {
    // Bundle identifier to the name the warning gives the manager; matched exactly, letter case included.
    static const std::map<std::string, std::string>& knownManagers();

    // The names of the listed managers among the applications, in their order, terminated ones skipped; a
    // manager running twice is named twice.
    static std::vector<std::string> runningManagerNames(const std::vector<RunningApplication>& applications);
    // Of the workspace's running applications.
    static std::vector<std::string> runningManagerNames(Workspace& workspace);

    // The warning's informative text for the names, joined by ", ".
    static std::string informativeText(const std::vector<std::string>& names);

    // With a listed manager running, shows a modal warning with "Continue Anyway" and "Quit <display name>";
    // the second calls `requestTermination` (the application's ordinary quit) and answers false. True in every
    // other case: launching goes on. By default the termination is asked for as the application menu's Quit
    // asks for it, through the "terminate:" action.
    static bool showWarningIfNeeded(Workspace& workspace, const std::function<void()>& requestTermination = {});
};

}  // namespace vell
