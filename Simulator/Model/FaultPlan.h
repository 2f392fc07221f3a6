#pragma once

#include "Simulator/Protocol/Fault.h"

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vell::sim {

// The faults armed in the world, looked at in the order they were armed: a counted fault is used up one
// occurrence per call; a fault with a probability stays armed and strikes each call by its own seeded draw.
class FaultPlan {
public:
    // Told the calls that have a fault armed, each once and in order, whenever that set changes.
    using ArmedCallsChanged = std::function<void(const std::vector<std::string>&)>;

    explicit FaultPlan(ArmedCallsChanged armedCallsChanged = {}) : armedCallsChanged_(std::move(armedCallsChanged)) {}

    void arm(Fault fault);
    // The first fault armed for the call that strikes it, counted as used.
    std::optional<Fault> take(std::string_view call);
    void clear();
    bool empty() const { return armed_.empty(); }

private:
    struct Armed {
        Fault fault;
        std::mt19937_64 draws;
    };

    static bool strikes(Armed& armed);
    std::vector<std::string> armedCalls() const;
    void tellIfArmedCallsChanged(const std::vector<std::string>& before) const;

    ArmedCallsChanged armedCallsChanged_;

    std::vector<Armed> armed_;
};

}  // namespace vell::sim
