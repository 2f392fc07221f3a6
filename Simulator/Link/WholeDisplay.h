#pragma once

#include "Platform/Coding/Json.h"
#include "Simulator/Link/Link.h"
#include "Simulator/Protocol/ItemImage.h"

namespace vell::sim {

// Every pixel of a display, as `vell-sim snapshot --whole` draws it: the display that `args` names ("display"), the
// active one unless told. It travels in bands of rows, each far within what one answer carries.
ItemImage fetchWholeDisplay(Link& link, const nlohmann::json& args = nlohmann::json::object());

}  // namespace vell::sim
