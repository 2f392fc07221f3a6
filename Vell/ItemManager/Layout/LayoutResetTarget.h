#pragma once

#include <string_view>

namespace vell {

// The section a layout reset sends every item to.
enum class LayoutResetTarget { visible, hidden, alwaysHidden };

// The word log lines name the target by: "visible", "hidden", "always-hidden".
constexpr std::string_view logWord(LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return "visible";
    case LayoutResetTarget::hidden: return "hidden";
    case LayoutResetTarget::alwaysHidden: return "always-hidden";
    }
    return "hidden";
}

}  // namespace vell
