/*
 * Keeps the status items in the menu bar matched to the list of spacers. sync() compares the items
 * it holds with the list and with `applied`, the record of what was last drawn, and then removes,
 * makes or redraws items as needed. A new item has its position and visibility keys stored before
 * it receives its autosave name, because the system restores an item's placement by that name.
 * configureStatusItem() then checks for the item's window, starting delayed tasks until there is
 * one or the attempts run out.
 */
#include "Vell/MenuBar/MenuBarSpacerManager.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Vell/Foundation/MenuText.h"
#include "Vell/Foundation/StatusItemDefaultsWrites.h"
#include "Vell/Foundation/StatusItemButtonImage.h"
#include "Vell/ItemManager/ControlItems/ControlItemIdentifier.h"
#include "Vell/MenuBar/MenuBarSpacerImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell {

namespace {

constexpr std::string_view kPreferredPosition = "Preferred Position";
constexpr std::string_view kVisible = "Visible";
constexpr std::string_view kVisibleCC = "VisibleCC";

// The identifier is taken by value because the coroutine outlives the call that starts it. The
// manager is only referred to, so a cancelled task must return before touching it.
Task<void> configureLater(MenuBarSpacerManager& manager, UUID id, int attempt) {
    co_await sleep(MenuBarSpacerManager::kConfigurationRetryDelay);
    if (isTaskCancelled()) co_return;
    manager.configureStatusItem(id, attempt);
}

}  // namespace

void MenuBarSpacerManager::sync() {
    const std::vector<MenuBarSpacer> list = spacers.get();
    // Identifiers are collected first because removeStatusItem() erases from the map this loop
    // walks, which would invalidate the loop's iterator.
    std::vector<UUID> gone;
    for (const auto& [id, item] : statusItems_) {
        if (std::ranges::find(list, id, &MenuBarSpacer::id) == list.end()) gone.push_back(id);
    }
    for (const UUID& id : gone) removeStatusItem(id);

    for (const MenuBarSpacer& spacer : list) {
        const auto found = statusItems_.find(spacer.id);
        if (found == statusItems_.end()) {
            makeStatusItem(spacer);
            continue;
        }
        const auto drawn = applied.get();
        const auto last = drawn.find(spacer.id);
        // Compares every field: a width changed from 40 to 60 leads to a redraw, while setting 40
        // again does not. The position in the list is not compared, so a new order alone redraws
        // nothing.
        if (last != drawn.end() && last->second == spacer) continue;
        redrawStatusItem(*found->second, spacer);
    }
}

void MenuBarSpacerManager::removeStatusItem(const UUID& id) {
    // The status bar needs the item itself, so it lets go of it before the erase below destroys
    // it.
    dependencies_.statusBar.removeStatusItem(*statusItems_.at(id));
    // `id` is still used after this line and so must not refer to this map's own key; sync()
    // passes copies.
    statusItems_.erase(id);
    auto drawn = applied.get();
    drawn.erase(id);
    applied.set(std::move(drawn));
    const std::string name = autosaveName(id);
    // The keys go with the spacer, or stored settings would pile up for identifiers no longer in
    // the list.
    statusItemDefaults::setValue(dependencies_.statusItemDefaults, std::nullopt, kPreferredPosition, name);
    dependencies_.statusItemDefaults.setFlag(kVisible, name, std::nullopt);
    dependencies_.statusItemDefaults.setFlag(kVisibleCC, name, std::nullopt);
    log_.info("Removed spacer " + id.string());
}

void MenuBarSpacerManager::redrawStatusItem(StatusItem& item, const MenuBarSpacer& spacer) {
    item.setLength(spacer.width);
    // The button is copied, changed and handed back. Starting from the current one keeps the
    // tooltip that makeStatusItem() set.
    StatusItemButton button = item.button();
    button.image = statusItemButtonImage(*drawSpacerImage(spacer.width, spacer.color));
    item.setButton(button);
    recordApplied(spacer);
}

void MenuBarSpacerManager::makeStatusItem(const MenuBarSpacer& spacer) {
    const std::string name = autosaveName(spacer.id);
    seedPreferredPosition(name);
    dependencies_.statusItemDefaults.setFlag(kVisible, name, true);
    dependencies_.statusItemDefaults.setFlag(kVisibleCC, name, true);
    std::unique_ptr<StatusItem> item = dependencies_.statusBar.statusItem(spacer.width);
    item->setAutosaveName(name);
    StatusItemButton button = item->button();
    button.image = statusItemButtonImage(*drawSpacerImage(spacer.width, spacer.color));
    button.toolTip = MenuText::localized("%@ spacer", dependencies_.displayName);
    item->setButton(button);
    // The item must be in the map before configureStatusItem() runs, which looks it up by
    // identifier and returns at once if it is not there.
    statusItems_[spacer.id] = std::move(item);
    configureStatusItem(spacer.id, 0);
    recordApplied(spacer);
    log_.info("Created spacer " + spacer.id.string() + ", width=" +
              std::to_string(static_cast<long long>(std::trunc(spacer.width))) + "pt");
}

// Just left of the visible control item, where the system puts nothing else; at the bar's start when that
// item stands at 1 or less or has no stored position.
void MenuBarSpacerManager::seedPreferredPosition(const std::string& name) {
    StatusItemDefaults& stored = dependencies_.statusItemDefaults;
    // A position already stored wins, so a spacer keeps its place from one launch to the next.
    if (stored.number(kPreferredPosition, name)) return;
    const std::optional<double> visible = stored.number(kPreferredPosition, rawValue(ControlItemIdentifier::visible));
    // A visible item stored at 250 puts the spacer at 249 and one at 1.5 puts it at 0.5, while 1
    // or no value gives 0.
    const double position = visible && *visible - 1 > 0 ? *visible - 1 : 0;
    statusItemDefaults::setValue(stored, position, kPreferredPosition, name);
}

void MenuBarSpacerManager::recordApplied(const MenuBarSpacer& spacer) {
    auto drawn = applied.get();
    drawn.insert_or_assign(spacer.id, spacer);
    applied.set(std::move(drawn));
}

void MenuBarSpacerManager::configureStatusItem(const UUID& id, int attempt) {
    const auto found = statusItems_.find(id);
    // The spacer may have been removed while a retry was waiting; there is then nothing left to
    // look at and the chain of retries ends.
    if (found == statusItems_.end()) return;
    // The bar titles an item's window with the item's autosave name, the spacer's name, once there is a window.
    if (found->second->windowNumber() != 0) return;
    // Attempts run from 0 to 20, which makes 21 looks with 20 waits of 500 ms between them, so the
    // warning comes after about ten seconds.
    if (attempt < kLastConfigurationAttempt) {
        configurationRetries_.add(startTask(RunLoop::main(), configureLater(*this, id, attempt + 1)));
        return;
    }
    log_.warning("Spacer " + id.string() + " never produced a button window; title not set");
}

}  // namespace vell
