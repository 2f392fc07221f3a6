#include "Simulator/Model/FaultPlan.h"

#include <algorithm>

namespace vell::sim {

void FaultPlan::arm(Fault fault) {
    if (fault.times > 0) armed_.push_back(std::move(fault));
}

std::optional<Fault> FaultPlan::take(std::string_view call) {
    const auto found = std::find_if(armed_.begin(), armed_.end(), [&](const Fault& fault) { return fault.call == call; });
    if (found == armed_.end()) return std::nullopt;
    Fault fault = *found;
    if (--found->times == 0) armed_.erase(found);
    return fault;
}

}  // namespace vell::sim
