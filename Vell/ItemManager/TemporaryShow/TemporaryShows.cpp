#include "Vell/ItemManager/TemporaryShow/TemporaryShows.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Platform/Screens/Screens.h"
#include "Shared/WindowServer/Bridging.h"
#include "Vell/ItemManager/Common/ListText.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

namespace vell {

namespace {

void presentNoRoomAlert(const MenuBarItem& item, Workspace& workspace) {
    Alert alert;
    alert.messageText = formatLocalized(localized("Not enough room to show \"%@\""), item.displayName(workspace));
    alert.addButton(localized("OK"));
    alert.runModal();
}

// Whether the item can stand beside a shown one: no divider nor another application's spacer, and an item
// that can be hidden and is no Control Center slot stood in by an application.
bool canAnchorTemporaryShow(const MenuBarItem& item) {
    return !item.tag.isControlItem() && item.tag.canBeHidden() && !item.isResolvedControlCenterGenericItem();
}

}  // namespace

TemporaryShows::TemporaryShows(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      general_(dependencies.general),
      layout_(dependencies.layout),
      itemCache_(dependencies.itemCache),
      profileState_(dependencies.profileState),
      log_(std::move(dependencies.log)),
      inputSuspension_(std::move(dependencies.inputSuspension)),
      move_(std::move(dependencies.move)),
      click_(std::move(dependencies.click)),
      pressElectronItem_(std::move(dependencies.pressElectronItem)),
      waitForRelaunchMarker_(std::move(dependencies.waitForRelaunchMarker)) {
    requireMainActor();
}

const std::vector<TemporaryShows::SharedContext>& TemporaryShows::shownItems() const {
    requireMainActor();
    return shownItems_;
}

const std::multiset<std::string>& TemporaryShows::showsUnderWay() const {
    requireMainActor();
    return showsUnderWay_;
}

void TemporaryShows::recordShownItem(SharedContext context) {
    requireMainActor();
    shownItems_.push_back(std::move(context));
}

void TemporaryShows::forgetShownItems() {
    requireMainActor();
    shownItems_.clear();
}

Task<TemporaryShowResult> TemporaryShows::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                          std::optional<DisplayID> displayID, bool clickPromptly) {
    requireMainActor();
    InputSuspension* const input = inputSuspension_();
    if (!input) {
        log_.error("Missing AppState, so not showing " + item.logDescription());
        co_return TemporaryShowResult::showFailed;
    }
    log_.debug("temporarilyShow: started for " + item.logDescription());
    const DisplayID display = displayID ? *displayID : temporaryShowDisplay(item);
    const auto cached = itemCache_.get().address(item.tag);
    const MenuBarSectionName originalSection = cached ? cached->section : MenuBarSectionName::hidden;
    if (!shownItems_.empty() && !co_await clearEarlierTemporaryShows(item.tag)) {
        co_return TemporaryShowResult::showFailed;
    }

    const std::vector<MenuBarItem> items =
        co_await reader_.currentItems(display, MenuBarWindowListOption::activeSpace, true);
    item = currentTemporaryShowItem(item, items);
    auto returnRoute = returnDestination(item, items, originalSection);
    if (!returnRoute) {
        log_.error("No return destination for " + item.logDescription() + " on display " + std::to_string(display));
        co_return TemporaryShowResult::showFailed;
    }
    const MenuBarItem* const anchor = temporaryShowAnchor(items, item);
    if (!anchor) {
        log_.warning("Not enough room or no anchor to show " + item.logDescription());
        presentNoRoomAlert(item, reader_.workspace());
        co_return TemporaryShowResult::showFailed;
    }
    MoveDestination showDestination = MoveDestination::leftOfItem(*anchor);

    const std::string key = item.tag.tagIdentifier();
    showsUnderWay_.insert(key);
    recordPendingReturn(item.tag, originalSection, returnRoute->destination);
    InputSuspended inputSuspension(*input);
    log_.debug("Temporarily showing " + item.logDescription() + " on display " + std::to_string(display));
    const auto frameBeforeMove = reader_.bridging().cgsGetScreenRectForWindow(item.windowID);
    // Named before it is awaited: a braced temporary in an awaited call is destroyed twice by GCC 12.
    TemporaryShowHandover handover{.item = std::move(item),
                                   .button = button,
                                   .displayID = display,
                                   .clickPromptly = clickPromptly,
                                   .frameBeforeMove = frameBeforeMove,
                                   .returnRoute = std::move(*returnRoute),
                                   .originalSection = originalSection,
                                   .inputSuspension = std::move(inputSuspension)};
    const TemporaryShowResult result =
        co_await moveAndClickTemporarilyShownItem(std::move(handover), std::move(showDestination));
    showsUnderWay_.erase(showsUnderWay_.find(key));
    co_return result;
}

// The window server measures from the primary screen's top edge downwards, AppKit's screens from its bottom
// edge upwards: on a display stacked above or below the primary one, the frames meet only in one space.
DisplayID TemporaryShows::temporaryShowDisplay(const MenuBarItem& item) {
    requireMainActor();
    const Bridging& bridging = reader_.bridging();
    const std::vector<Screen> screens = platform_.screens().screens();
    if (!screens.empty()) {
        const Rect frame = bridging.cgsGetScreenRectForWindow(item.windowID).value_or(item.bounds);
        const Rect appKitFrame = windowServerToAppKit(frame, screens.front().frame.height());
        const auto met = std::ranges::find_if(
            screens, [&](const Screen& screen) { return screen.frame.intersects(appKitFrame); });
        if (met != screens.end()) return met->displayID;
    }
    return bridging.getActiveMenuBarDisplayID();
}

Task<bool> TemporaryShows::clearEarlierTemporaryShows(MenuBarItemTag tag) {
    cancelRehideTimer();
    co_await rehideTemporarilyShownItems(true, true);

    std::vector<std::string> stuck;
    bool survivedItself = false;
    for (const auto& context : shownItems_) {
        if (context->tag.isSameTag(tag)) {
            survivedItself = true;
        } else if (context->rehideAttempts > 0) {
            stuck.push_back(context->tag.description());
        }
    }
    if (!stuck.empty()) {
        // Another show queued behind moves back that keep failing would only hold the move gate longer.
        log_.error("temporarilyShow: aborting; " + std::to_string(stuck.size()) +
                   " item(s) still stuck after force-rehide: " + quotedList(stuck) +
                   ". Avoiding further semaphore saturation.");
        runRehideTimer();
        co_return false;
    }
    if (survivedItself) removeTemporarilyShownItem(tag);
    co_return true;
}

// The listed copy, not the caller's: a copy read before the item's source process was known is no longer the
// same item to the move, which would refuse it.
MenuBarItem TemporaryShows::currentTemporaryShowItem(const MenuBarItem& item,
                                                     std::span<const MenuBarItem> items) const {
    if (const MenuBarItem* listed = MenuBarItem::first(item.tag, items)) return *listed;
    const auto sameWindow =
        std::ranges::find_if(items, [&](const MenuBarItem& listed) { return listed.windowID == item.windowID; });
    if (sameWindow == items.end()) return item;
    log_.info("temporarilyShow: re-mapped stale " + item.logDescription() + " to " + sameWindow->logDescription() +
              " via windowID");
    return *sameWindow;
}

// The enumeration runs left to right: the first item that qualifies would be the leftmost, in a hidden section and
// perhaps the shown item itself, so the search starts at the right end, where the visible section is.
const MenuBarItem* TemporaryShows::temporaryShowAnchor(std::span<const MenuBarItem> items,
                                                       const MenuBarItem& shown) {
    if (const MenuBarItem* icon = MenuBarItem::first(MenuBarItemTag::visibleControlItem(), items)) return icon;
    std::vector<const MenuBarItem*> others;
    for (const MenuBarItem& listed : items | std::views::reverse) {
        if (listed.windowID != shown.windowID) others.push_back(&listed);
    }
    const auto eligible =
        std::ranges::find_if(others, [](const MenuBarItem* other) { return canAnchorTemporaryShow(*other); });
    if (eligible != others.end()) return *eligible;
    return others.empty() ? nullptr : others.front();
}

}  // namespace vell
