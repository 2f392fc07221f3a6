#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"

#include <optional>
#include <vector>

// The item service's reads of other applications' accessibility trees: every read that fails counts as no
// value, so no accessibility error leaves a probe or a scan.
namespace vell::Pellis {

template <class T>
std::optional<T> readOrNone(const lorvick::UIElement& element, lorvick::Attribute attribute) {
    try {
        return element.attribute<T>(attribute);
    } catch (const lorvick::AXError&) {
        return std::nullopt;
    }
}

// An extras menu bar's "AXChildren"; empty when they cannot be read.
std::vector<lorvick::UIElement> childrenOf(const lorvick::UIElement& bar);
// A child's "AXEnabled".
std::optional<bool> enabledOf(const lorvick::UIElement& child);
// A child's "AXFrame".
std::optional<Rect> frameOf(const lorvick::UIElement& child);

}  // namespace vell::Pellis
