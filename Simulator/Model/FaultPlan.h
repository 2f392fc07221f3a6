#pragma once

#include "Simulator/Protocol/Fault.h"

#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace vell::sim {

// The faults armed in the world, looked at in the order they were armed: a counted fault is used up one
// occurrence per call; a fault with a probability stays armed and strikes each call by its own seeded draw.
class FaultPlan {
public:
    void arm(Fault fault);
    // The first fault armed for the call that strikes it, counted as used.
    std::optional<Fault> take(std::string_view call);
    void clear() { armed_.clear(); }
    bool empty() const { return armed_.empty(); }

private:
    struct Armed {
        Fault fault;
        std::mt19937_64 draws;
    };

    static bool strikes(Armed& armed);

    std::vector<Armed> armed_;
};

}  // namespace vell::sim
