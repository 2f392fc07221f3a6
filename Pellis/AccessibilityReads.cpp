/*
 * Reads accessibility attributes and turns an `AXError` into an empty result; other exceptions
 * still reach the caller.
 */
#include "Pellis/AccessibilityReads.h"

namespace vell::Pellis {

using lorvick::Attribute;
using lorvick::UIElement;

std::vector<UIElement> childrenOf(const UIElement& bar) {
    try {
        // A missing attribute and a failed read both give an empty list, so callers cannot tell
        // them apart.
        return bar.arrayAttribute<UIElement>(Attribute::children).value_or(std::vector<UIElement>{});
    } catch (const lorvick::AXError&) {
        return {};
    }
}

std::optional<bool> enabledOf(const UIElement& child) { return readOrNone<bool>(child, Attribute::enabled); }

std::optional<Rect> frameOf(const UIElement& child) { return readOrNone<Rect>(child, Attribute::frame); }

}  // namespace vell::Pellis
