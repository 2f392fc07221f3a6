#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/Foundation/AlphaMask.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace vell {

namespace {

// The tag as it stands for its item: without its window, so that equal keys are the same item.
MenuBarItemTag itemKey(MenuBarItemTag tag) {
    tag.windowID = std::nullopt;
    return tag;
}

std::unordered_set<MenuBarItemTag> itemKeys(const std::unordered_set<MenuBarItemTag>& tags) {
    std::unordered_set<MenuBarItemTag> keys;
    for (const MenuBarItemTag& tag : tags) keys.insert(itemKey(tag));
    return keys;
}

}  // namespace

std::optional<CapturedImage> MenuBarItemImageCache::image(const MenuBarItemTag& tag) {
    const auto found = images.get().find(tag);
    if (found == images.get().end()) return std::nullopt;
    accessOrder.markUsed(tag);
    return found->second;
}

std::shared_ptr<NSImage> MenuBarItemImageCache::nsImage(const MenuBarItemTag& tag) {
    if (trimmedImages.size() > images.get().size()) {
        std::erase_if(trimmedImages, [&](const auto& entry) { return !images.get().contains(entry.first); });
    }
    const std::optional<CapturedImage> picture = image(tag);
    if (!picture) {
        trimmedImages.erase(tag);
        return nullptr;
    }
    if (const auto made = trimmedImages.find(tag); made != trimmedImages.end() && made->second.source == picture->cgImage) {
        return made->second.image;
    }
    const auto mask = AlphaMask::make(picture->cgImage, 0);
    const ImageRef trimmed =
        mask ? mask->trimmedImage({RectEdge::minX, RectEdge::minY, RectEdge::maxX, RectEdge::maxY}) : nullptr;
    if (!trimmed) return nullptr;
    auto made = std::make_shared<NSImage>(
        trimmed, Size{trimmed->width() / picture->scale, trimmed->height() / picture->scale});
    trimmedImages[tag] = TrimmedImage{picture->cgImage, made};
    return made;
}

void MenuBarItemImageCache::removeInvalidEntries(const std::unordered_set<MenuBarItemTag>& keeping) {
    const Dependencies* const dependencies = started();
    if (!dependencies) return;
    std::unordered_set<MenuBarItemTag> valid = itemKeys(keeping);
    for (const MenuBarItem& item : dependencies->items.currentItemCache().managedItems()) {
        valid.insert(itemKey(item.tag));
    }
    const auto isInvalid = [&](const MenuBarItemTag& tag) { return !valid.contains(itemKey(tag)); };
    std::size_t removed = 0;
    if (std::ranges::any_of(images.get(), [&](const auto& entry) { return isInvalid(entry.first); })) {
        images.modify([&](ImageMap& pictures) { removed = std::erase_if(pictures, [&](const auto& entry) {
                                                    return isInvalid(entry.first);
                                                }); });
    }
    accessOrder.filter([&](const MenuBarItemTag& tag) { return !isInvalid(tag); });
    if (removed > 0) {
        log_.info(fmt::format("Cache cleanup: removed {} invalid entries with missing window information", removed));
    }
}

std::vector<MenuBarItemTag> MenuBarItemImageCache::evictionCandidates(
    std::size_t count, const std::unordered_set<MenuBarItemTag>& protecting) const {
    std::vector<MenuBarItemTag> candidates;
    for (const auto& [tag, picture] : images.get()) {
        if (candidates.size() >= count) return candidates;
        if (!accessOrder.contains(tag) && !protecting.contains(tag)) candidates.push_back(tag);
    }
    for (const MenuBarItemTag& tag : accessOrder) {
        if (candidates.size() >= count) break;
        if (images.get().contains(tag) && !protecting.contains(tag)) candidates.push_back(tag);
    }
    return candidates;
}

std::optional<CapturedImage> MenuBarItemImageCache::cachedImage(const MenuBarItemTag& tag, const ImageMap& images) {
    if (const auto exact = images.find(tag); exact != images.end()) return exact->second;
    if (tag.isWellKnownNamespace()) return std::nullopt;
    const auto sameItem = std::ranges::find_if(images, [&](const auto& entry) { return isSameItem(entry.first, tag); });
    if (sameItem == images.end()) return std::nullopt;
    return sameItem->second;
}

void MenuBarItemImageCache::handleMemoryPressure() {
    if (!images.get().empty()) {
        const std::size_t count = images.get().size();
        const std::size_t toRemove = count - count / 2;
        std::vector<MenuBarItemTag> leastRecent;
        for (const MenuBarItemTag& tag : accessOrder) {
            if (leastRecent.size() >= toRemove) break;
            if (images.get().contains(tag)) leastRecent.push_back(tag);
        }
        images.modify([&](ImageMap& pictures) {
            for (const MenuBarItemTag& tag : leastRecent) pictures.erase(tag);
        });
        for (const MenuBarItemTag& tag : leastRecent) accessOrder.remove(tag);
        log_.info(fmt::format("Memory pressure: Cleared {} items from cache", leastRecent.size()));
    }
    const std::optional<DisplayID> kept = lastCaptureDisplayID.get();
    std::erase_if(imagesByDisplay, [&](const auto& entry) { return entry.first != kept; });
    for (auto& [display, pictures] : imagesByDisplay) {
        std::erase_if(pictures, [&](const auto& entry) { return !images.get().contains(entry.first); });
    }
}

void MenuBarItemImageCache::clearAll() {
    images.set({});
    accessOrder.clear();
    imagesByDisplay.clear();
    lastCaptureDisplayID.set(std::nullopt);
    failedCaptures_.clear();
}

void MenuBarItemImageCache::manualCleanup() {
    const std::size_t before = images.get().size();
    removeInvalidEntries({});
    const std::size_t records = failedCaptures_.size();
    failedCaptures_.clear();
    log_.info(fmt::format("Manual cleanup: cleared {} invalid entries and {} failed-capture records",
                          before - images.get().size(), records));
}

void MenuBarItemImageCache::logCacheStatus(const std::string& reason) const {
    const std::size_t records = failedCaptures_.size();
    const std::optional<DisplayID> display = lastCaptureDisplayID.get();
    log_.info(fmt::format("=== Image Cache Status: {} ===\nimages: {}\nLRU entries: {}\ndisplays kept: {}\n"
                          "last capture display: {}\nfailed captures: {}",
                          reason, images.get().size(), accessOrder.size(), imagesByDisplay.size(),
                          display ? std::to_string(*display) : "none", records));
}

void MenuBarItemImageCache::loadFromDisk() {}

Task<void> MenuBarItemImageCache::saveToDisk() { co_return; }

}  // namespace vell
