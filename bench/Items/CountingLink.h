#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Simulator/Link/Link.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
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
        count(method);
        return world_.call(method, std::move(args));
    }
    void send(std::string_view method, nlohmann::json args) override {
        count(method);
        world_.send(method, std::move(args));
    }

    // The calls made since the last time they were taken, by method.
    std::map<std::string, std::int64_t, std::less<>> takeCountsByMethod() {
        std::lock_guard lock(mutex_);
        return std::exchange(byMethod_, {});
    }
    // The calls made since the last time they were taken.
    std::int64_t takeCount() {
        std::int64_t total = 0;
        for (const auto& [method, calls] : takeCountsByMethod()) total += calls;
        return total;
    }

private:
    sim::Link& world_;
    std::vector<PushHandlerId> forwarded_;
    std::mutex mutex_;
    std::map<std::string, std::int64_t, std::less<>> byMethod_;

    void count(std::string_view method) {
        std::lock_guard lock(mutex_);
        const auto found = byMethod_.find(method);
        if (found == byMethod_.end()) byMethod_.emplace(std::string(method), 1);
        else ++found->second;
    }
};

}  // namespace vell::bench
