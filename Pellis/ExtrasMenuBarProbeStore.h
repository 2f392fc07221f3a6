#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vell::Pellis {

// Consecutive extras-bar probes that found no bar, by bundle identifier; only counts of 2 to 4 are kept, so that
// an application without status items stays in back-off from one run of the service to the next.
using ProbeMemory = std::map<std::string, std::int64_t>;
// The most misses the memory keeps for one application.
inline constexpr std::int64_t kMostStoredMisses = 4;

// The probe memory as the service's own defaults domain stores it, under "ExtrasMenuBarProbeMisses", a
// dictionary of integers. Any thread.
class ExtrasMenuBarProbeStore {
public:
    static constexpr std::string_view kKey = "ExtrasMenuBarProbeMisses";

    explicit ExtrasMenuBarProbeStore(UserDefaults& defaults, DiagLog log = DiagLog("ExtrasMenuBarProbeStore"))
        : defaults_(defaults), log_(std::move(log)) {}

    // Empty when nothing is stored, or when the stored value is not a dictionary of integers.
    ProbeMemory load() const;
    // Writes `memory` unless the domain already holds exactly that; a damaged value is always replaced.
    void save(const ProbeMemory& memory) const;

private:
    // The stored memory (empty when there is none); absent when the stored value is damaged.
    std::optional<ProbeMemory> stored() const;

    UserDefaults& defaults_;
    const DiagLog log_;
};

}  // namespace vell::Pellis
