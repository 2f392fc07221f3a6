#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Protocol/Identifiers.h"

#include <optional>
#include <set>
#include <string>

namespace vell::sim {

// The person's Focus as System Settings keeps it, and the processes that offer a Focus filter. A Focus may hold
// the offered filter, with a profile picked for it ({"id", "name"}) or with none (null); performing the filter
// is the caller's to announce.
class FocusSettings {
public:
    struct Focus {
        std::string mode;
        // The profile the Focus's filter runs with; absent when the Focus holds no filter.
        std::optional<nlohmann::json> filterProfile;
    };

    void registerFilter(Pid pid) { filterProcesses_.insert(pid); }
    const std::set<Pid>& filterProcesses() const { return filterProcesses_; }

    // The Focus turns on in place of any that is on. The profile the filter is performed with: the new Focus's
    // when it holds the filter, else none (null) when the Focus it replaces held it; absent when neither did.
    std::optional<nlohmann::json> turnOn(Focus focus);
    // The Focus that is on turns off: performed with none when it held the filter.
    std::optional<nlohmann::json> turnOff();

    const std::optional<Focus>& active() const { return active_; }
    // The filter's profile in the Focus that is on; absent while no Focus holds the filter.
    std::optional<nlohmann::json> currentFilterProfile() const;

private:
    std::set<Pid> filterProcesses_;
    std::optional<Focus> active_;
};

}  // namespace vell::sim
