#include "Simulator/Model/FaultPlan.h"

#include <algorithm>

namespace vell::sim {

void FaultPlan::arm(Fault fault) {
    if (!fault.probability && fault.times <= 0) return;
    const std::uint64_t seed = fault.seed;
    armed_.push_back({std::move(fault), std::mt19937_64(seed)});
}

// The engine's output is fixed by the standard, so the same seed strikes the same calls everywhere.
bool FaultPlan::strikes(Armed& armed) {
    if (!armed.fault.probability) return true;
    const double draw = static_cast<double>(armed.draws() >> 11) * 0x1.0p-53;
    return draw < *armed.fault.probability;
}

std::optional<Fault> FaultPlan::take(std::string_view call) {
    for (auto armed = armed_.begin(); armed != armed_.end(); ++armed) {
        if (armed->fault.call != call || !strikes(*armed)) continue;
        Fault fault = armed->fault;
        if (!fault.probability && --armed->fault.times == 0) armed_.erase(armed);
        return fault;
    }
    return std::nullopt;
}

}  // namespace vell::sim
