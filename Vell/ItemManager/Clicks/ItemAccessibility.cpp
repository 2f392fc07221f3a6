/*
 * Turns accessibility calls into plain values, with an AXError becoming an empty result or false.
 * The elements handed out by the hit test and by the status-bar listing already carry the
 * messaging time-out. Reading a process or frame and pressing set none themselves, so they depend
 * on the element they are given having been through bounded.
 */
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"

#include "Shared/Lorvick/AXError.h"

namespace vell::ItemAccessibility {

namespace {

using lorvick::AXError;
using lorvick::UIElement;

}  // namespace

UIElement bounded(UIElement element) {
    element.setMessagingTimeoutIgnoringFailure(kMessagingTimeoutSeconds);
    return element;
}

std::optional<UIElement> elementAt(Point point) {
    const UIElement systemWide = bounded(UIElement::systemWideElement());
    try {
        const auto hit = systemWide.elementAtPosition(static_cast<float>(point.x), static_cast<float>(point.y));
        if (hit) return bounded(*hit);
    } catch (const AXError&) {
    }
    return std::nullopt;
}

std::optional<ProcessID> processOf(const UIElement& element) {
    try {
        return element.pid();
    } catch (const AXError&) {
        return std::nullopt;
    }
}

std::vector<UIElement> extrasMenuBarItems(ProcessID pid) {
    const auto application = UIElement::forProcessID(pid);
    if (!application) return {};
    try {
        // The time-out is set on the application, the bar and each child in turn, since each is an
        // element of its own that is messaged separately.
        const auto bar = bounded(*application).attribute<UIElement>("AXExtrasMenuBar");
        if (!bar) return {};
        auto children = bounded(*bar).arrayAttribute<UIElement>("AXChildren").value_or(std::vector<UIElement>{});
        for (UIElement& child : children) child = bounded(std::move(child));
        return children;
    } catch (const AXError&) {
        return {};
    }
}

std::optional<Rect> frame(const UIElement& element) {
    try {
        return element.attribute<Rect>("AXFrame");
    } catch (const AXError&) {
        return std::nullopt;
    }
}

bool press(const UIElement& element) {
    try {
        element.performAction("AXPress");
        // True means the action raised no error, not that the application visibly reacted to it.
        return true;
    } catch (const AXError&) {
        return false;
    }
}

}  // namespace vell::ItemAccessibility
