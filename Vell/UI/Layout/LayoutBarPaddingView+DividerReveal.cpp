/*
 * Brings a section's divider on screen so that an editor drag can drop an item beside it. The
 * divider's tag gives its section, the sections in front of it are set to show, and the window
 * list is then read again and again until the divider's left edge lies on a display. On success
 * the caller gets the divider as just read and the sections shown, which it must restore later.
 * Once sections were shown, a return without a result restores them first.
 */
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/Concurrency/TaskContext.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItem+EnumerationSnapshot.h"
#include "Vell/Items/MenuBarItemReader.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutEditorMoveHost.h"

#include <algorithm>

namespace vell {

namespace {

// The pauses add up to 40 x 0.05 = 2 seconds; the time the readings take comes on top.
constexpr double kRevealCheckInterval = 0.05;
constexpr int kRevealChecks = 40;

std::string joinedLogNames(const LayoutBarPaddingView::RevealedSections& sections) {
    std::string joined;
    for (const MenuBarSectionName name : sections) {
        if (!joined.empty()) joined += " + ";
        joined += logString(name);
    }
    return joined;
}

}  // namespace

std::optional<MenuBarSectionName> LayoutBarPaddingView::dividerSectionName(const MenuBarItemTag& tag) {
    if (tag == MenuBarItemTag::hiddenControlItem()) return MenuBarSectionName::hidden;
    if (tag == MenuBarItemTag::alwaysHiddenControlItem()) return MenuBarSectionName::alwaysHidden;
    return std::nullopt;
}

// The always-hidden divider needs both sections shown, the hidden one only its own. Any other tag
// gives an empty list, so nothing is shown for it.
LayoutBarPaddingView::RevealedSections LayoutBarPaddingView::sectionsToReveal(const MenuBarItemTag& divider) {
    if (divider == MenuBarItemTag::hiddenControlItem()) return {MenuBarSectionName::hidden};
    if (divider == MenuBarItemTag::alwaysHiddenControlItem()) {
        return {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden};
    }
    return {};
}

void LayoutBarPaddingView::showSectionsForDrag(const RevealedSections& sections, LayoutEditorMoveHost& appState) {
    MenuBarManager* menuBar = appState.layoutEditorMenuBarManager();
    if (!menuBar) return;
    for (const MenuBarSectionName name : sections) {
        if (MenuBarSection* section = menuBar->section(name)) {
            section->controlItem().state.set(ControlItem::HidingState::showSection);
        }
    }
}

bool LayoutBarPaddingView::isWindowOnScreen(const std::optional<Rect>& frame, std::span<const Rect> displays) {
    if (!frame) return false;
    // Only the left edge at mid height counts. With a display from 0 to 1440, a window parked at
    // minX -5000 is off screen, while one starting at 1430 is on screen even if it runs past the
    // right edge.
    const Point edge{frame->minX(), frame->midY()};
    return std::ranges::any_of(displays, [&](const Rect& display) { return display.contains(edge); });
}

Task<std::optional<LayoutBarPaddingView::DividerReveal>> LayoutBarPaddingView::revealDividerForEditorDrag(
    MenuBarItem divider, std::shared_ptr<LayoutEditorMoveHost> appState) {
    // Nothing of the view is touched once the first wait began: the view may go meanwhile.
    const DiagLog log = log_;
    const std::optional<MenuBarSectionName> name = dividerSectionName(divider.tag);
    if (!name) co_return std::nullopt;
    MenuBarManager* menuBar = appState->layoutEditorMenuBarManager();
    MenuBarSection* section = menuBar ? menuBar->section(*name) : nullptr;
    if (!section) co_return std::nullopt;
    ControlItem& controlItem = section->controlItem();
    const ControlItem::HidingState state = controlItem.state.get();
    const bool isWithdrawn = *name != MenuBarSectionName::visible && !controlItem.storage().statusItem().isVisible();
    // Only a section without cached items is revealed, and only while it is set to hide and its
    // status item is visible. These refusals come before anything is shown, so there is nothing to
    // restore.
    if (!appState->layoutEditorItemManager().itemCache.get().items(*name).empty()) co_return std::nullopt;
    if (state != ControlItem::HidingState::hideSection || isWithdrawn) co_return std::nullopt;

    RevealedSections sections;
    // Sections the manager does not have are left out, so the caller is never told to restore one
    // that was not shown. The log line below still names the full list.
    for (const MenuBarSectionName shown : sectionsToReveal(divider.tag)) {
        if (menuBar->section(shown)) sections.push_back(shown);
    }
    log.info("Revealing " + joinedLogNames(sectionsToReveal(divider.tag)) + " to bring the " +
              std::string(logString(*name)) + " divider onscreen for the editor drag");
    showSectionsForDrag(sections, *appState);
    if (isTaskCancelled()) {
        restoreRevealedSections(sections, *appState);
        co_return std::nullopt;
    }
    // Display changes during the two seconds are not followed.
    const std::vector<Rect> displays = source_.displayBounds();
    MenuBarItemManager& items = appState->layoutEditorItemManager();
    for (int check = 1; check <= kRevealChecks; ++check) {
        co_await quietSleep(kRevealCheckInterval);
        if (isTaskCancelled()) {
            restoreRevealedSections(sections, *appState);
            co_return std::nullopt;
        }
        // Read anew in each round, so the item returned carries the window ID the divider has now,
        // not the one it had when the drag began.
        const MenuBarItem::EnumerationSnapshot reading =
            co_await items.reader().getMenuBarItems(std::nullopt, MenuBarWindowListOption::activeSpace, true);
        if (const MenuBarItem* found = MenuBarItem::first(divider.tag, reading.items);
            found && isWindowOnScreen(items.reader().bridging().cgsGetScreenRectForWindow(found->windowID), displays)) {
            // The found pointer leads into this round's reading, so the item is copied into the
            // result before the reading goes.
            co_return DividerReveal{std::move(sections), *found};
        }
    }
    log.warning("The " + std::string(logString(*name)) +
                 " divider did not come onscreen after revealing; refusing the drag");
    restoreRevealedSections(sections, *appState);
    co_return std::nullopt;
}

}  // namespace vell
