#pragma once

#include "Simulator/Tool/CommandLine.h"

namespace vell::sim {

// `vell-sim serve [--scenario FILE]`: builds the world (the built-in scenario without --scenario) and serves
// it on the simulator socket until SIGINT or SIGTERM. Throws on a bad scenario or a socket in use.
void serve(const CommandArguments& arguments);

}  // namespace vell::sim
