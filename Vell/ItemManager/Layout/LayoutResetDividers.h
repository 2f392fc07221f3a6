#pragma once

#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutResetTarget.h"

#include <optional>

namespace vell {

// Whether the dividers found in a reading let a layout reset to `target` move items: found, not provisional,
// and with the always-hidden divider when that section is the target.
inline bool areDividersUsableForReset(const std::optional<ControlItemPair>& pair, LayoutResetTarget target) {
    return pair && pair->isAuthoritative() && (target != LayoutResetTarget::alwaysHidden || pair->alwaysHidden);
}

}  // namespace vell
