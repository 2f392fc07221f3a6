#pragma once

#include "Simulator/Link/Link.h"

#include <functional>
#include <string>
#include <vector>

namespace vell::sim {

// The system tools the maintenance actions run, acting on the simulated Mac instead of this machine. Each takes
// the tool's arguments (without its name), writes its complaints to `error` and answers its exit status.

// `killall NAME`: quits every running application whose process is named NAME (the executable's name, that is
// its bundle's name without ".app", or the application's name); 1 when none is.
int runKillall(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error);

// `tccutil reset Accessibility|ScreenCapture BUNDLE_ID`: takes the application's permission back, as the person
// would in System Settings; 1 for any other service or a missing bundle identifier.
int runTccutil(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error);

// `launchctl kickstart [-k] gui/UID/LABEL`: restarts the simulated application that the launch agent's job runs,
// as a new process whose items come back at their stored positions; with -k a running instance quits first.
// 1 for another uid than the caller's real one, an unknown label, or any other verb or form.
int runLaunchctl(Link& link, const std::vector<std::string>& arguments, const std::function<void(std::string)>& error);

// Runs a stand-in as its executable's main: connects to vell-sim, runs it, and tells a failed connection on
// standard error, prefixed with the tool's name, with status 1.
int runStandIn(const char* toolName, int argc, char** argv,
               int (*run)(Link&, const std::vector<std::string>&, const std::function<void(std::string)>&));

}  // namespace vell::sim
