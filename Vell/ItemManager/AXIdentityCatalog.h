#pragma once

#include "Platform/Geometry/Geometry.h"

#include <optional>
#include <string>

namespace vell::AXIdentityCatalog {

// What the accessibility tree tells of one menu-bar item element.
struct AXItemIdentity {
    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> help;
    Rect frame;
};

}  // namespace vell::AXIdentityCatalog
