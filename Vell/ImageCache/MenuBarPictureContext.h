#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <functional>
#include <optional>

namespace vell {

// The menu bar as the pictures of its items depend on it: the display and section the Zel bar shows, and the
// menu bar's average colour, whose changes call for new pictures. Answered from the menu-bar manager; nothing
// while there is none. Main thread only.
class MenuBarPictureContext {
public:
    // The display of the Zel bar's screen; none before it has one.
    virtual std::optional<DisplayID> zelBarDisplayID() const = 0;
    // The section the Zel bar shows; none when it shows none.
    virtual std::optional<MenuBarSectionName> zelBarSection() const = 0;
    // Runs `observer` with each average colour the menu bar publishes, until the subscription ends.
    virtual Subscription observeAverageColor(
        std::function<void(const std::optional<MenuBarAverageColorInfo>&)> observer) = 0;

protected:
    ~MenuBarPictureContext() = default;
};

}  // namespace vell
