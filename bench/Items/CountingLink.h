#pragma once

#include "Simulator/Link/Link.h"

#include <atomic>
#include <cstdint>

namespace vell::bench {

// Passes every call on to the simulated Mac and counts them.
class CountingLink final : public sim::Link {
public:
    explicit CountingLink(sim::Link& world) : world_(world) {}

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
    std::atomic<std::int64_t> calls_ = 0;
};

}  // namespace vell::bench
