#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/Items/MenuBarItem.h"

#include <optional>
#include <vector>

// The accessibility reads that find and press a menu-bar item's element. Each element they touch gets a 0.25 s
// messaging time-out first, so an application that does not answer holds the main thread at most that long per
// call; a read that fails counts as no value, and nothing here throws. Main thread.
namespace vell::ItemAccessibility {

// The messaging time-out each element gets, in seconds.
inline constexpr float kMessagingTimeoutSeconds = 0.25F;

inline Point centreOf(const Rect& rect) { return {rect.midX(), rect.midY()}; }

// The element, with the short messaging time-out set (a failure to set it is ignored).
lorvick::UIElement bounded(lorvick::UIElement element);

// The element of any process at the point of the global space; none over empty space or when the hit test fails.
std::optional<lorvick::UIElement> elementAt(Point point);

// The process the element belongs to; none when that cannot be read.
std::optional<ProcessID> processOf(const lorvick::UIElement& element);

// The children of the status-item bar ("AXExtrasMenuBar") of the running application of `pid`, in order; empty
// when there is no such application, bar or child, or a read fails.
std::vector<lorvick::UIElement> extrasMenuBarItems(ProcessID pid);

// The element's "AXFrame"; none when it has none or the read fails.
std::optional<Rect> frame(const lorvick::UIElement& element);

// Performs "AXPress"; false when the action reports an error.
bool press(const lorvick::UIElement& element);

}  // namespace vell::ItemAccessibility
