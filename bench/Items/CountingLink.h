#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/Link.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vell::bench {

// Passes every call on to the simulated Mac and counts them; hands what the simulated Mac pushes (tapped events,
// notifications) to its own handlers on the main loop.
class CountingLink final : public sim::Link {
public:
    explicit CountingLink(sim::Link& world) : world_(world) {
        for (const char* kind : {"tap", "notification", "accessibility", "hotKey"}) {
            forwarded_.push_back(world_.addPushHandler(kind, [this](const nlohmann::json& push) {
                deliverPush(RunLoop::main(), push);
            }));
        }
    }
    ~CountingLink() override {
        for (const PushHandlerId id : forwarded_) world_.removePushHandler(id);
    }

    sim::Reply call(std::string_view method, nlohmann::json args) override {
        ++calls_;
        return world_.call(method, std::move(args));
    }
    void send(std::string_view method, nlohmann::json args) override {
        ++calls_;
        world_.send(method, std::move(args));
    }

    // The calls made since the last time they were taken.
    std::int64_t takeCount() { return calls_.exchange(0); }

private:
    sim::Link& world_;
    std::vector<PushHandlerId> forwarded_;
    std::atomic<std::int64_t> calls_ = 0;
};

}  // namespace vell::bench
