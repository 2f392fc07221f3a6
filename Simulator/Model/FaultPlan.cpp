/*
 * Decides which calls fail: arm adds a fault, and take hands out the first matching one that
 * strikes, removing a counted fault with its last use. Every change compares the armed calls
 * before and after, so the snapshot has to be taken before the list is touched.
 */
#include "Simulator/Model/FaultPlan.h"

#include <algorithm>

namespace vell::sim {

void FaultPlan::arm(Fault fault) {
    // A count of 0 would drop to -1 in take, miss the test for zero and strike without end.
    if (!fault.probability && fault.times <= 0) return;
    const auto before = armedCalls();
    const std::uint64_t seed = fault.seed;
    armed_.push_back({std::move(fault), std::mt19937_64(seed)});
    tellIfArmedCallsChanged(before);
}

void FaultPlan::clear() {
    const auto before = armedCalls();
    armed_.clear();
    tellIfArmedCallsChanged(before);
}

std::vector<std::string> FaultPlan::armedCalls() const {
    std::vector<std::string> calls;
    for (const Armed& armed : armed_) {
        if (std::find(calls.begin(), calls.end(), armed.fault.call) == calls.end()) calls.push_back(armed.fault.call);
    }
    return calls;
}

void FaultPlan::tellIfArmedCallsChanged(const std::vector<std::string>& before) const {
    if (!armedCallsChanged_) return;
    const auto after = armedCalls();
    if (after != before) armedCallsChanged_(after);
}

// The engine's output is fixed by the standard, so the same seed strikes the same calls everywhere.
bool FaultPlan::strikes(Armed& armed) {
    if (!armed.fault.probability) return true;
    // The top 53 bits scaled by 2^-53 give a draw from 0 up to but not including 1, so probability
    // 0 never strikes and 1 always does.
    const double draw = static_cast<double>(armed.draws() >> 11) * 0x1.0p-53;
    return draw < *armed.fault.probability;
}

std::optional<Fault> FaultPlan::take(std::string_view call) {
    for (auto armed = armed_.begin(); armed != armed_.end(); ++armed) {
        if (armed->fault.call != call || !strikes(*armed)) continue;
        Fault fault = armed->fault;
        if (!fault.probability && --armed->fault.times == 0) {
            const auto before = armedCalls();
            armed_.erase(armed);
            tellIfArmedCallsChanged(before);
        }
        return fault;
    }
    return std::nullopt;
}

}  // namespace vell::sim
