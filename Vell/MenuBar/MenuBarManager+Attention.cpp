/*
 * Reveals the concealed section of an item that starts to seek attention. A long-running loop
 * compares each new set of tags with the one before it, and hands the tags that are new to a
 * lookup in the item cache, which finds the section to show.
 */
#include "Vell/MenuBar/MenuBarManager.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ImageCache/ItemAttentionMarks.h"
#include "Vell/ItemManager/ItemCacheSource.h"

namespace vell {

namespace {

bool isSurfacingOn() {
    return Defaults::isOn(Defaults::Key::surfaceItemsSeekingAttention);
}

}  // namespace

// Acts on the tags that entered the set since the last value, whatever happens to them: tags that entered while
// surfacing was off, or in zen mode, are not surfaced later.
Task<void> MenuBarManager::surfaceItemsSeekingAttention(MenuBarManager& manager,
                                                        AsyncValues<std::unordered_set<MenuBarItemTag>> values) {
    // Starts empty, so every tag in the first value counts as having entered.
    std::unordered_set<MenuBarItemTag> previous;
    while (const auto value = co_await values.next()) {
        if (isTaskCancelled()) co_return;
        std::unordered_set<MenuBarItemTag> entered;
        for (const MenuBarItemTag& tag : *value) {
            // With {A, B} before and {B, C} now, C alone has entered. A tag that left and comes
            // back counts again.
            if (!previous.contains(tag)) entered.insert(tag);
        }
        if (!entered.empty() && isSurfacingOn() && !manager.isZenModeActive.get()) {
            for (const MenuBarItemTag& tag : entered) manager.surfaceSection(tag);
        }
        // Updated even when nothing was surfaced, which is what keeps skipped tags from being
        // surfaced later.
        previous = *value;
    }
}

void MenuBarManager::surfaceSection(const MenuBarItemTag& tag) {
    MenuBarSection* concealed = concealedSection(tag);
    if (!concealed) return;
    // Asked anew for each tag, so a section that is already open is not shown again, yet the
    // item's mark is still cleared.
    if (concealed->isHidden()) {
        diagLog_.info("Surfacing " + std::string(logString(concealed->name())) + " for an item seeking attention");
        concealed->show(false);
    }
    images_.clearAttention(tag);
}

// Searches the hidden section first, then the always-hidden one. Null means that the item is in
// neither, as when it is visible already or has left the cache, and the caller then leaves its
// mark alone.
MenuBarSection* MenuBarManager::concealedSection(const MenuBarItemTag& tag) const {
    requireMainActor();
    const ItemCache& cache = items_.currentItemCache();
    for (const MenuBarSectionName name : {MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden}) {
        for (const MenuBarItem& item : cache.items(name)) {
            if (item.tag == tag) return section(name);
        }
    }
    return nullptr;
}

}  // namespace vell
