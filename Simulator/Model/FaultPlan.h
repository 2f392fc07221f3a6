#pragma once

#include "Simulator/Protocol/Fault.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vell::sim {

// The faults armed in the world, consumed one occurrence per call in the order they were armed.
class FaultPlan {
public:
    void arm(Fault fault);
    // The first fault armed for the call, counted as used.
    std::optional<Fault> take(std::string_view call);
    void clear() { armed_.clear(); }
    bool empty() const { return armed_.empty(); }

private:
    std::vector<Fault> armed_;
};

}  // namespace vell::sim
