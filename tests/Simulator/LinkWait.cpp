#include "tests/Simulator/LinkWait.h"

#include <chrono>

namespace vell::sim::test {

bool runUntilOverLink(RunLoop& loop, Link& link, const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        loop.runOnce(false);
        link.call("cursor.isVisible");  // a round trip: whatever the server pushed before it has arrived
    }
    return true;
}

}  // namespace vell::sim::test
