#pragma once

#include <string>
#include <vector>

namespace vell::sim {

// The commands that talk to a running vell-sim (layout, snapshot, drag, launch, quit, add-item,
// remove-item, set-image, attach-display, detach-display). Runs one, printing its output; throws UsageError
// for wrong arguments, LinkError when vell-sim is not running and std::runtime_error when it refuses.
// Answers false when there is no such command.
bool runClientCommand(const std::string& name, const std::vector<std::string>& words);

// One usage line per command.
std::string clientCommandUsage();

}  // namespace vell::sim
