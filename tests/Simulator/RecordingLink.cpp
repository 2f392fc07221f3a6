/*
 * Records each call under a lock, then answers it from the method's script or from the world.
 */
#include "tests/Simulator/RecordingLink.h"

#include <utility>

namespace vell::test {

sim::Reply RecordingLink::call(std::string_view method, nlohmann::json args) {
    std::optional<sim::Reply> scripted;
    {
        std::lock_guard lock(mutex_);
        calls_.push_back({std::string(method), args});
        const auto found = scripts_.find(method);
        if (found != scripts_.end() && !found->second.empty()) {
            // A missing reply is taken off the queue too, so it uses up its turn.
            scripted = std::move(found->second.front());
            found->second.pop_front();
        }
    }
    // The world is called after the lock is released, so a call that comes back into this link
    // cannot deadlock.
    return scripted ? std::move(*scripted) : world_.call(method, std::move(args));
}

void RecordingLink::script(const std::string& method, std::deque<std::optional<sim::Reply>> replies) {
    std::lock_guard lock(mutex_);
    scripts_[method] = std::move(replies);
}

std::vector<RecordingLink::Call> RecordingLink::takeCalls() {
    std::lock_guard lock(mutex_);
    return std::exchange(calls_, {});
}

}  // namespace vell::test
