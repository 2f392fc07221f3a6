#pragma once

#include "Simulator/Link/Link.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// Stands between a platform facility and the simulated Mac: passes every call on, remembers each one in
// order, and can answer the next calls of one method with scripted replies, for shapes of answer the world
// never gives. The world's pushes do not reach its facilities; the test hands them its own.
class RecordingLink final : public sim::Link {
public:
    struct Call {
        std::string method;
        nlohmann::json args;
    };

    explicit RecordingLink(sim::Link& world) : world_(world) {}

    sim::Reply call(std::string_view method, nlohmann::json args = nlohmann::json::object()) override;
    void send(std::string_view method, nlohmann::json args) override { world_.send(method, std::move(args)); }

    // The next calls of `method` get these replies in turn; a missing one passes that call on to the world.
    void script(const std::string& method, std::deque<std::optional<sim::Reply>> replies);

    // The calls made since the last time they were taken.
    std::vector<Call> takeCalls();

    // Hands the facilities over this link a push, on `executor`, as if the simulated Mac had sent it: for shapes of
    // push the world never sends.
    void push(Executor& executor, nlohmann::json message) { deliverPush(executor, std::move(message)); }

private:
    sim::Link& world_;
    std::mutex mutex_;
    std::vector<Call> calls_;
    std::map<std::string, std::deque<std::optional<sim::Reply>>, std::less<>> scripts_;
};

}  // namespace vell::test
