#include "Vell/ItemGroups/MenuBarItemGroupOrigin.h"

namespace vell {

std::string MenuBarItemGroupOrigin::identifier() const {
    if (const auto* space = automaticNamespace()) return "automatic:" + space->description();
    return "group:" + userGroupID()->string();
}

std::size_t MenuBarItemGroupOrigin::hash() const {
    const std::size_t payload = automaticNamespace() ? automaticNamespace()->hash() : userGroupID()->hash();
    // The case goes in first, so that the two kinds spread apart even should their payloads hash alike.
    return (value_.index() * 0x9e3779b97f4a7c15ULL) ^ (payload + 0x9e3779b97f4a7c15ULL + (value_.index() << 6));
}

}  // namespace vell
