/*
 * Keeps pictures per display, because the same item can be tinted differently on each one.
 * prepareImagesForDisplay puts a display's snapshot back into the live pictures, or clears the
 * section when only pictures from another display are at hand. recaptureSection takes new pictures
 * under the capture semaphore, spacing out the hidden sections, and then updates the snapshot of
 * the display it captured. pruneDisplaySnapshots and trimDisplaySnapshots keep imagesByDisplay
 * from growing with displays that are gone or with too many pictures.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/Concurrency/TaskContext.h"
#include "Platform/Screens/Screens.h"
#include "Vell/ItemManager/ItemCacheSource.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <set>

namespace vell {

namespace {

// Each item ends up on one side or the other, so restored plus the size of missing equals the
// number of items asked for.
struct Restoration {
    std::size_t restored = 0;
    std::vector<MenuBarItemTag> missing;
};

// Puts the snapshot's pictures of the items back under the items' own tags, as the most recently used, and drops
// the pictures of the items the snapshot lacks: a picture from another display would show the wrong tint.
Restoration restoreFromSnapshot(MenuBarItemImageCache& cache, const MenuBarItemImageCache::ImageMap& snapshot,
                                const std::vector<MenuBarItem>& items) {
    Restoration restoration;
    MenuBarItemImageCache::ImageMap restored;
    for (const MenuBarItem& item : items) {
        if (auto picture = MenuBarItemImageCache::findImage(item.tag, snapshot)) {
            restored.insert_or_assign(item.tag, std::move(*picture));
            cache.accessOrder.markUsed(item.tag);
            ++restoration.restored;
        } else {
            restoration.missing.push_back(item.tag);
        }
    }
    // The pictures are collected first and stored in one modify call, so observers are not told
    // once per item. Nothing is touched when there is nothing to restore.
    if (!restored.empty()) {
        cache.images.modify([&](MenuBarItemImageCache::ImageMap& pictures) {
            for (auto& [tag, picture] : restored) pictures.insert_or_assign(tag, std::move(picture));
        });
    }
    if (!restoration.missing.empty()) {
        cache.images.modify([&](MenuBarItemImageCache::ImageMap& pictures) {
            for (const MenuBarItemTag& tag : restoration.missing) pictures.erase(tag);
        });
        // The use order is kept in step with the pictures, so it holds no tags whose picture was
        // just dropped.
        for (const MenuBarItemTag& tag : restoration.missing) cache.accessOrder.remove(tag);
    }
    return restoration;
}

std::size_t pictureCount(const std::unordered_map<DisplayID, MenuBarItemImageCache::ImageMap>& snapshots) {
    return std::accumulate(snapshots.begin(), snapshots.end(), std::size_t{0},
                           [](std::size_t total, const auto& entry) { return total + entry.second.size(); });
}

}  // namespace

// Returns true when the section may still need a capture. With 5 items, restoring 4 gives true and
// restoring all 5 gives false. A section without items gives false, and a cache that has not
// started gives true.
bool MenuBarItemImageCache::prepareImagesForDisplay(DisplayID displayID, MenuBarSectionName section) {
    const Dependencies* const dependencies = started();
    if (!dependencies) return true;
    // A copy: storing pictures tells observers, which may replace the item cache.
    const std::vector<MenuBarItem> items = dependencies->items.currentItemCache().items(section);
    if (items.empty()) return false;

    Restoration restoration;
    if (const auto snapshot = imagesByDisplay.find(displayID);
        snapshot != imagesByDisplay.end() && !snapshot->second.empty()) {
        restoration = restoreFromSnapshot(*this, snapshot->second, items);
    }
    if (restoration.restored > 0) {
        // Even a partial restore switches the live pictures to this display, since those the
        // snapshot lacked have been removed.
        lastCaptureDisplayID.set(displayID);
        log_.notice(fmt::format("prepareImagesForDisplay: restored {}/{} icons for display {}", restoration.restored,
                                items.size(), displayID));
        return !restoration.missing.empty();
    }
    // Pictures last taken on this same display have the right tint, so they stay, and one of them
    // is enough to answer false.
    if (lastCaptureDisplayID.get() == displayID) return !hasCachedImage(section);
    log_.notice(fmt::format("prepareImagesForDisplay: no warm cache for display {}; clearing section {} to avoid "
                            "wrong tint",
                            displayID, logString(section)));
    clearImages(section);
    return true;
}

bool MenuBarItemImageCache::hasCachedImage(MenuBarSectionName section) const {
    const Dependencies* const dependencies = started();
    if (!dependencies) return false;
    const std::vector<MenuBarItem>& items = dependencies->items.currentItemCache().items(section);
    // An empty section counts as cached, as there is nothing to capture for it. Otherwise a single
    // picture is enough, so true does not mean the section is complete.
    if (items.empty()) return true;
    return std::ranges::any_of(items, [&](const MenuBarItem& item) { return images.get().contains(item.tag); });
}

Task<void> MenuBarItemImageCache::recaptureSection(MenuBarSectionName section, DisplayID displayID) {
    std::optional<CaptureScreen> found;
    std::vector<MenuBarItem> items;
    if (const Dependencies* const dependencies = started()) {
        found = resolveCaptureScreen(displayID);
        items = dependencies->items.currentItemCache().items(section);
    }
    if (!found) co_return;
    std::erase_if(items, [](const MenuBarItem& item) { return item.tag.isControlItem(); });
    if (items.empty()) co_return;
    // The display asked for may have been replaced by another when resolved. The snapshot has to
    // be filed under the one really captured, or it would bring back the wrong tint later.
    const DisplayID captureDisplayID = found->screen.displayID;
    log_.notice(fmt::format("recaptureSection: section={} displayID={} items={}", logString(section),
                            captureDisplayID, items.size()));
    auto recapturing = awaitedWork_.run(
        RunLoop::main(),
        recaptureUnderSemaphore(section, std::move(items), found->screen.backingScaleFactor, captureDisplayID));
    co_await std::move(recapturing);
}

Task<void> MenuBarItemImageCache::recaptureUnderSemaphore(MenuBarSectionName section, std::vector<MenuBarItem> items,
                                                          double scale, DisplayID displayID) {
    // Taken before the items are moved into the refresh, because the snapshot update needs them
    // afterwards.
    std::vector<MenuBarItemTag> tags;
    for (const MenuBarItem& item : items) tags.push_back(item.tag);
    auto refreshing = underCaptureSemaphore(refreshSection(section, std::move(items), scale));
    co_await std::move(refreshing);
    // After a cancellation the cache may be gone, so nothing of it may be touched.
    if (isTaskCancelled()) co_return;
    updateDisplaySnapshot(displayID, tags);
}

Task<void> MenuBarItemImageCache::refreshSection(MenuBarSectionName section, std::vector<MenuBarItem> items,
                                                 double scale) {
    // The visible section is captured without waiting and its time is stamped once the refresh is
    // done. The other sections wait for their slot first, which stamps the time before their
    // capture begins.
    if (section == MenuBarSectionName::visible) {
        auto refreshing = refreshImages(std::move(items), true, scale);
        co_await std::move(refreshing);
        if (!isTaskCancelled()) lastSCKRefreshAt.set(ContinuousClock::now());
        co_return;
    }
    auto waiting = waitForSectionRefreshSlot(section);
    co_await std::move(waiting);
    if (isTaskCancelled()) co_return;
    auto refreshing = refreshImagesViaCaptureService(std::move(items), scale);
    co_await std::move(refreshing);
}

// Holds a hidden section back until its spacing since the last refresh has passed. If the spacing
// were 10 s and 4 s had gone by, it would sleep for 6 s. With no earlier refresh it goes on at
// once.
Task<void> MenuBarItemImageCache::waitForSectionRefreshSlot(MenuBarSectionName section) {
    if (section == MenuBarSectionName::visible) co_return;
    const bool hidden = section == MenuBarSectionName::hidden;
    auto& stamp = hidden ? lastHiddenRefreshAt : lastAlwaysHiddenRefreshAt;
    const Duration spacing = hidden ? kHiddenRefreshSpacing : kAlwaysHiddenRefreshSpacing;
    if (const std::optional<ContinuousInstant> last = stamp.get()) {
        const Duration elapsed = ContinuousClock::now() - *last;
        if (elapsed < spacing) {
            co_await sleepUnlessCancelled(spacing - elapsed);
            // Leaving before the stamp means a cancelled wait does not delay the next refresh.
            if (isTaskCancelled()) co_return;
        }
    }
    stamp.set(ContinuousClock::now());
}

void MenuBarItemImageCache::pruneDisplaySnapshots() {
    std::set<DisplayID> connected;
    for (const Screen& screen : wiring().screens.screens()) connected.insert(screen.displayID);
    std::erase_if(imagesByDisplay, [&](const auto& entry) { return !connected.contains(entry.first); });
}

// Drops whole snapshots of other displays first and cuts the current one only if that was not
// enough. With a bound of 100, a current snapshot of 150 and another of 90, the limit is 200 and
// the total 240; dropping the 90 leaves 150, which may stay although it is above 100.
void MenuBarItemImageCache::trimDisplaySnapshots() {
    // Fixed before trimming: dropping a snapshot does not lower the bound the rest must meet.
    const std::size_t limit = kSnapshotBound * std::max<std::size_t>(imagesByDisplay.size(), 1);
    std::size_t total = pictureCount(imagesByDisplay);
    if (total <= limit) return;

    const std::optional<DisplayID> current = lastCaptureDisplayID.get();
    // Listed first, because erasing from the map while looping over it would invalidate the loop's
    // iterator.
    std::vector<DisplayID> others;
    for (const auto& [display, snapshot] : imagesByDisplay) {
        if (display != current) others.push_back(display);
    }
    for (const DisplayID display : others) {
        const auto snapshot = imagesByDisplay.find(display);
        // The size has to be read before the erase, which destroys the snapshot.
        total -= snapshot->second.size();
        imagesByDisplay.erase(snapshot);
        if (total <= limit) return;
    }

    if (!current) return;
    // By now only the current display's snapshot is left, and it exceeds the limit by itself. It
    // is cut to the bound for one snapshot, not to the limit: with a bound of 100 and 250
    // pictures, 150 go and 100 stay.
    const auto snapshot = imagesByDisplay.find(*current);
    if (snapshot == imagesByDisplay.end() || snapshot->second.size() <= kSnapshotBound) return;
    // Snapshots keep no use order, so the entries cut are simply the first ones held.
    ImageMap& pictures = snapshot->second;
    pictures.erase(pictures.begin(), std::next(pictures.begin(), pictures.size() - kSnapshotBound));
}

}  // namespace vell
