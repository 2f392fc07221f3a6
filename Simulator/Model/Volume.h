#pragma once

#include <optional>
#include <string>

namespace vell::sim {

// A volume the simulated Mac has mounted, with the resource values the file manager reads of it.
struct Volume {
    std::string mountPoint;
    // Absent for a volume that tells no name, or no UUID.
    std::optional<std::string> name;
    std::optional<std::string> uuid;
    bool isInternal = false;
    bool isRemovable = false;
    bool isEjectable = false;
    bool isLocal = true;
    // Left out of the file manager's list.
    bool isHidden = false;

    bool operator==(const Volume&) const = default;
};

}  // namespace vell::sim
