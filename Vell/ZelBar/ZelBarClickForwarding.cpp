/*
 * Carries a click on an item's picture over to the real item. Both click entry points lead to
 * startForwarding(), which locks the host, hides the section and detaches a coroutine on the main
 * run loop. That coroutine, forwardClick(), waits for the bar to go, looks the item up afresh and
 * chooses between a click in place and a temporary show. A ClickReport travels with it by value
 * and logs the outcome.
 */
#include "Vell/ZelBar/ZelBarClickForwarding.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ZelBar/ZelBarHost.h"

#include <chrono>
#include <string>

namespace vell {

namespace {

constexpr std::uint32_t kLeftButton = 0;
constexpr std::uint32_t kRightButton = 1;

const DiagLog& itemViewLog() {
    static const DiagLog log{"ZelBar.ItemView"};
    return log;
}

std::string_view caseName(TemporaryShowResult result) {
    switch (result) {
    case TemporaryShowResult::showFailed: return "showFailed";
    case TemporaryShowResult::movedAndClicked: return "movedAndClicked";
    case TemporaryShowResult::movedButClickFailed: return "movedButClickFailed";
    }
    return "showFailed";
}

std::string millisecondsSince(ContinuousInstant start) {
    // The cast drops fractions: 12.9 ms is logged as 12.
    return std::to_string(
        std::chrono::duration_cast<std::chrono::milliseconds>(ContinuousClock::now() - start).count());
}

// What each button's forwarding writes once it knows how the click went; the left one times itself from `start`.
struct ClickReport {
    std::uint32_t button;
    // Set for left clicks only, so its presence also selects the left click's wording in the
    // reports.
    std::optional<ContinuousInstant> start;

    std::string_view operation() const { return button == kLeftButton ? "leftClick" : "rightClick"; }

    void temporaryShowEnded(TemporaryShowResult result) const {
        if (start) {
            itemViewLog().debug("leftClick: completed in " + millisecondsSince(*start) +
                                "ms (temp-show path, result=" + std::string(caseName(result)) + ")");
        } else {
            itemViewLog().debug("rightClick: temp-show result=" + std::string(caseName(result)));
        }
    }
    void clickedInPlace() const {
        // A right click that succeeds in place writes nothing.
        if (start) itemViewLog().debug("leftClick: ✓ completed in " + millisecondsSince(*start) + "ms (on-screen path)");
    }
    void clickFailed(const MenuBarItem& item, const EventError& error) const {
        itemViewLog().error(std::string(operation()) + ": failed for " + item.logDescription() + ": " +
                            error.description());
    }
};

// The parameters are taken by value because the coroutine goes on after startForwarding() has
// returned.
Task<void> forwardClick(std::shared_ptr<ZelBarHost> host, ZelBarClickForwarding::Target target, ClickReport report) {
    co_await host->waitUntilZelBarInvisible(ZelBarClickForwarding::kBarCloseWait);
    // Looked up only after the wait, so the list shows the menu bar once the section was told to
    // hide, not as it was at the click.
    const std::optional<MenuBarItem> onScreen =
        co_await ZelBarClickForwarding::findOnScreenItem(*host, target.item, target.displayID);
    if (!onScreen) {
        const TemporaryShowResult result =
            co_await host->temporarilyShow(target.item, report.button, target.displayID, true);
        report.temporaryShowEnded(result);
        co_return;
    }
    try {
        // Clicks the item just found rather than the drawn one, whose window may have been
        // replaced since.
        co_await host->clickInPlace(*onScreen, report.button);
        report.clickedInPlace();
    } catch (const EventError& error) {
        report.clickFailed(target.item, error);
    }
}

void startForwarding(const std::weak_ptr<ZelBarHost>& weakHost, const ZelBarClickForwarding::Target& target,
                     ClickReport report) {
    const std::shared_ptr<ZelBarHost> host = weakHost.lock();
    if (!host) return;
    if (report.start) itemViewLog().debug("leftClick: user clicked " + target.item.logDescription());
    // Comes before the task starts, so the wait in forwardClick() begins with the closing already
    // asked for.
    host->hideSection(target.section);
    startTask(RunLoop::main(), forwardClick(host, target, report)).detach();
}

}  // namespace

ZelBarItemActions ZelBarClickForwarding::actions(std::weak_ptr<ZelBarHost> host, Target target) {
    return {[host, target] { leftClick(host, target); }, [host, target] { rightClick(host, target); }};
}

void ZelBarClickForwarding::leftClick(const std::weak_ptr<ZelBarHost>& host, const Target& target) {
    // The clock starts at the click, so the logged time includes the wait for the bar to close.
    startForwarding(host, target, {kLeftButton, ContinuousClock::now()});
}

void ZelBarClickForwarding::rightClick(const std::weak_ptr<ZelBarHost>& host, const Target& target) {
    startForwarding(host, target, {kRightButton, std::nullopt});
}

// The host is held by reference across a suspension: the caller must keep it alive until the task
// ends, as forwardClick() does with its shared pointer.
Task<std::optional<MenuBarItem>> ZelBarClickForwarding::findOnScreenItem(ZelBarHost& host, MenuBarItem item,
                                                                         DisplayID display) {
    const std::vector<MenuBarItem> items = co_await host.onScreenMenuBarItems(display);
    const MenuBarItem* same = MenuBarItem::first(item.tag, item.process(), items);
    if (!same || !host.isWindowOnAnyDisplay(same->windowID)) co_return std::nullopt;
    // Returned as a copy, since the pointer leads into the local list.
    co_return *same;
}

}  // namespace vell
