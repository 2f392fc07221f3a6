#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/Link.h"

#include <functional>

namespace vell::sim::test {

// Runs `loop`, where the pushes of a link to a real vell-sim arrive, until `condition` holds. The other side is a
// real process, so this waits in real time, within a generous limit; false when the limit passed first.
bool runUntilOverLink(RunLoop& loop, Link& link, const std::function<bool()>& condition);

}  // namespace vell::sim::test
