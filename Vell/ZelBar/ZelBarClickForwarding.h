#pragma once

#include "Platform/Concurrency/Task.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"
#include "Vell/ZelBar/ZelBarItemActions.h"

#include <memory>
#include <optional>

namespace vell {

class ZelBarHost;

// A click on an item's picture in the Zel bar, forwarded to the real item: the bar's section is hidden, which
// closes the bar, and once the bar is gone (or 0.2 s have passed) the item is clicked where it is when it is on
// screen, else shown for a while and clicked there. Each click starts a task of its own on the main run loop,
// which holds the application until it ends; nothing holds one click back for another. A failed click in place
// is logged and goes no further. Main thread only.
class ZelBarClickForwarding {
public:
    // The item as the bar drew it, its section and the bar's display.
    struct Target {
        MenuBarItem item;
        MenuBarSectionName section = MenuBarSectionName::hidden;
        DisplayID displayID = 0;
    };

    static constexpr Duration kBarCloseWait = std::chrono::milliseconds(200);

    // The item's two click operations, holding the application weakly: once it is gone they do nothing.
    static ZelBarItemActions actions(std::weak_ptr<ZelBarHost> host, Target target);
    static void leftClick(const std::weak_ptr<ZelBarHost>& host, const Target& target);
    static void rightClick(const std::weak_ptr<ZelBarHost>& host, const Target& target);

    // The display's item on screen that is the clicked one: the same namespace, title, instance index and
    // process, whatever its window now; none when there is none or its window is on no display.
    static Task<std::optional<MenuBarItem>> findOnScreenItem(ZelBarHost& host, MenuBarItem item, DisplayID display);
};

}  // namespace vell
