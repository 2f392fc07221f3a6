/*
 * Merges a finished capture into the cached pictures while keeping the access order and the
 * per-display snapshots in step with them. applyCacheUpdate drops stale pictures, stores the new
 * ones, evicts what exceeds the bound, and lastly passes the captured tags to
 * updateDisplaySnapshot, which reads its pictures from the updated cache and so has to come after.
 * clearImages works on one section's pictures and leaves the stored snapshots alone.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Vell/ItemManager/ItemCacheSource.h"

#include <fmt/format.h>

#include <algorithm>

namespace vell {

namespace {

// Scans the whole set because isSameItem can match tags that are not equal, which a lookup with
// contains would miss.
bool holdsSameItem(const std::unordered_set<MenuBarItemTag>& tags, const MenuBarItemTag& tag) {
    return std::ranges::any_of(tags, [&](const MenuBarItemTag& other) { return isSameItem(other, tag); });
}

// Whether the capture holds a picture of the tag's item under another window.
bool isSupersededBy(const MenuBarItemImageCache::ImageMap& captured, const MenuBarItemTag& tag) {
    // A tag that was itself captured is not superseded, as its picture is simply overwritten.
    if (tag.isWellKnownNamespace() || captured.contains(tag)) return false;
    return std::ranges::any_of(captured, [&](const auto& entry) { return isSameItem(entry.first, tag); });
}

}  // namespace

void MenuBarItemImageCache::applyCacheUpdate(const ImageMap& captured,
                                             const std::unordered_set<MenuBarItemTag>& currentTags,
                                             DisplayID displayID) {
    const std::size_t startingCount = images.get().size();
    const std::unordered_set<MenuBarItemTag> failedTags = failedCaptureTags();

    ImageMap filtered;
    for (const auto& [tag, picture] : images.get()) {
        // An item whose capture failed keeps its earlier picture even when it is not among the
        // current tags.
        if (holdsSameItem(currentTags, tag) || holdsSameItem(failedTags, tag)) filtered.emplace(tag, picture);
    }
    images.set(std::move(filtered));
    removeInvalidEntries(failedTags);

    // Marked before the eviction below, so that the pictures just captured already count as used
    // when candidates are chosen.
    for (const auto& [tag, picture] : captured) accessOrder.markUsed(tag);
    // The filter above matches by item, so a picture stored under an item's former window survives
    // it and would stay beside the new one. The tags are collected first because erasing inside
    // the loop would disturb the map being walked.
    std::vector<MenuBarItemTag> superseded;
    for (const auto& [tag, picture] : images.get()) {
        if (isSupersededBy(captured, tag)) superseded.push_back(tag);
    }
    if (!superseded.empty()) {
        images.modify([&](ImageMap& pictures) {
            for (const MenuBarItemTag& tag : superseded) pictures.erase(tag);
        });
        for (const MenuBarItemTag& tag : superseded) accessOrder.remove(tag);
    }
    images.modify([&](ImageMap& pictures) {
        for (const auto& [tag, picture] : captured) pictures.insert_or_assign(tag, picture);
    });

    if (images.get().size() > kCacheBound) {
        // The check above keeps this subtraction from wrapping. When no candidate comes back, the
        // cache stays over its bound.
        const std::vector<MenuBarItemTag> evicted = evictionCandidates(images.get().size() - kCacheBound, currentTags);
        if (!evicted.empty()) {
            images.modify([&](ImageMap& pictures) {
                for (const MenuBarItemTag& tag : evicted) pictures.erase(tag);
            });
            for (const MenuBarItemTag& tag : evicted) accessOrder.remove(tag);
            log_.info(fmt::format("LRU cache eviction: removed {} least recently used images ({} protected)",
                                  evicted.size(), currentTags.size()));
        }
    }
    // Drops the order entries of pictures that left the cache without a matching remove, such as
    // those the first filter left out.
    accessOrder.filter([&](const MenuBarItemTag& tag) { return images.get().contains(tag); });

    const std::size_t finalCount = images.get().size();
    // Signed, since this is a net change: going from 10 pictures to 12 gives -2, and three dropped
    // with two added gives 1.
    const auto removed = static_cast<std::int64_t>(startingCount) - static_cast<std::int64_t>(finalCount);
    if (finalCount > kSizeLogThreshold || removed > 0) {
        log_.info(fmt::format("Image cache: {} images, LRU order: {} entries (removed {} stale+invalid images)",
                              finalCount, accessOrder.size(), removed));
    }
    if (finalCount != accessOrder.size()) {
        log_.warning(fmt::format("Cache inconsistency: {} cached images vs {} LRU entries", finalCount,
                                 accessOrder.size()));
    }
    // An empty capture leaves the display's snapshot and the last capture display as they were.
    if (!captured.empty()) updateDisplaySnapshot(displayID, tagsOf(captured));
}

void MenuBarItemImageCache::updateDisplaySnapshot(DisplayID displayID, const std::vector<MenuBarItemTag>& freshTags) {
    ImageMap snapshot;
    if (const auto stored = imagesByDisplay.find(displayID); stored != imagesByDisplay.end()) {
        snapshot = stored->second;
    }
    // Starting from the stored snapshot keeps pictures this capture did not cover, but only while
    // the cache still holds their tags.
    std::erase_if(snapshot, [&](const auto& entry) { return !images.get().contains(entry.first); });
    for (const MenuBarItemTag& tag : freshTags) {
        if (auto picture = findImage(tag, images.get())) snapshot.insert_or_assign(tag, std::move(*picture));
    }
    if (snapshot.empty()) return;
    imagesByDisplay.insert_or_assign(displayID, std::move(snapshot));
    lastCaptureDisplayID.set(displayID);
    pruneDisplaySnapshots();
    trimDisplaySnapshots();
}

void MenuBarItemImageCache::clearImages(MenuBarSectionName section) {
    const Dependencies* const dependencies = started();
    if (!dependencies) return;
    std::unordered_set<MenuBarItemTag> sectionTags;
    // The tags come from the current item cache, so a picture whose tag is no longer listed in the
    // section is not removed.
    for (const MenuBarItem& item : dependencies->items.currentItemCache().items(section)) sectionTags.insert(item.tag);
    images.modify([&](ImageMap& pictures) {
        std::erase_if(pictures, [&](const auto& entry) { return sectionTags.contains(entry.first); });
    });
    for (const MenuBarItemTag& tag : sectionTags) accessOrder.remove(tag);
    if (images.get().empty()) lastCaptureDisplayID.set(std::nullopt);
}

}  // namespace vell
