/*
 * Looks up, trims, evicts and persists the cached menu-bar pictures. `images` holds them by tag
 * and `accessOrder` ranks the tags by use: image() refreshes a tag's rank and evictionCandidates()
 * reads the ranking when memory pressure asks for room, so code that drops pictures has to keep
 * the two in step. nsImage() builds trimmed copies on demand from what image() returns and keeps
 * them in `trimmedImages`. Saving and loading do their file work on the worker pool with values of
 * their own, and the load returns to the main thread before it merges what it read.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/WorkerPool.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Files/RegularFileRead.h"
#include "Vell/Foundation/AlphaMask.h"
#include "Vell/ImageCache/ImageCacheFile.h"
#include "Vell/ItemManager/ItemCacheSource.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <stdexcept>
#include <system_error>

namespace vell {

namespace {

// The tag as it stands for its item: without its window, so that equal keys are the same item.
MenuBarItemTag itemKey(MenuBarItemTag tag) {
    tag.windowID = std::nullopt;
    return tag;
}

// Tags that differ only in their window collapse into one key, so the result can be smaller than
// the input.
std::unordered_set<MenuBarItemTag> itemKeys(const std::unordered_set<MenuBarItemTag>& tags) {
    std::unordered_set<MenuBarItemTag> keys;
    for (const MenuBarItemTag& tag : tags) keys.insert(itemKey(tag));
    return keys;
}

// Nominal figures of the status block.
constexpr std::size_t kEstimatedKilobytesPerImage = 100;
constexpr std::size_t kStatusRuleLength = 38;

// The pictures a fresh enough file holds and how old it was; none, with the reason logged where one is due.
struct LoadedPictures {
    MenuBarItemImageCache::ImageMap pictures;
    double age = 0;
};

// Works on its arguments alone, since loadCacheFile calls it off the main thread. Only a thrown
// read or parse error is logged as an error; a document that parses to nothing, or one without
// pictures, ends the load quietly.
std::optional<LoadedPictures> readCacheFile(const std::filesystem::path& file, const DiagLog& log) {
    std::optional<ImageCacheFile::Document> document;
    try {
        document = ImageCacheFile::parse(readRegularFile(file, ImageCacheFile::kMaximumSize).bytes);
    } catch (const std::exception& error) {
        log.error(std::string("Failed to load image cache from disk: ") + error.what());
        return std::nullopt;
    }
    if (!document) return std::nullopt;
    const double age = ImageCacheFile::age(*document, WallClock::now());
    // The comparison is strict, so a file aged exactly the maximum is still loaded.
    if (age > ImageCacheFile::kMaximumAge) {
        log.debug("Disk cache is " + ImageCacheFile::wholeSeconds(age) + "s old, deleting stale cache");
        std::error_code ignored;
        // The overload with an error code keeps a failed removal from throwing. The file then
        // stays, and the next load judges it by its age again.
        std::filesystem::remove(file, ignored);
        return std::nullopt;
    }
    ImageCacheFile::Pictures pictures = ImageCacheFile::decodePictures(*document);
    if (pictures.empty()) return std::nullopt;
    return LoadedPictures{std::move(pictures), age};
}

// Off the main thread, on the pictures as they were when the save began. A file cut short by the end of the
// process would stop every later load, so the text replaces the old file whole or not at all.
Task<void> writeCacheFile(MenuBarItemImageCache::ImageMap pictures, std::filesystem::path file, DiagLog log) {
    try {
        const std::optional<std::string> text = ImageCacheFile::encode(pictures, WallClock::now());
        // Without a text nothing is written, and a file from an earlier save stays as it is.
        if (!text) co_return;
        // The bound is the one readCacheFile passes to its read. The throw lands in the handler
        // just below, so an oversized save is logged like any other failure and the old file is
        // left alone.
        if (text->size() > ImageCacheFile::kMaximumSize) {
            throw std::length_error("the pictures take more than " + sizeDescription(ImageCacheFile::kMaximumSize));
        }
        replaceFileAtomically(file, *text);
    } catch (const std::exception& error) {
        log.error(std::string("Failed to save image cache to disk: ") + error.what());
        co_return;
    }
    log.debug(fmt::format("Saved {} images to disk cache", pictures.size()));
}

}  // namespace

std::optional<CapturedImage> MenuBarItemImageCache::image(const MenuBarItemTag& tag) {
    const ImageMap& pictures = images.get();
    auto stored = pictures.find(tag);
    // The scan over all pictures runs only when the hash lookup misses. It lets a tag whose window
    // has changed still find its item's picture; tags in well-known namespaces must match exactly.
    if (stored == pictures.end() && !tag.isWellKnownNamespace()) {
        stored = std::ranges::find_if(pictures, [&](const auto& entry) { return isSameItem(entry.first, tag); });
    }
    if (stored == pictures.end()) return std::nullopt;
    // Marks the stored tag, not the one asked for. After a match by item the two can differ in
    // their window, and marking the asked one would rank a tag without a picture while the picture
    // served kept its old place and was evicted early.
    accessOrder.markUsed(stored->first);
    return stored->second;
}

std::shared_ptr<NSImage> MenuBarItemImageCache::nsImage(const MenuBarItemTag& tag) {
    // Going through image() makes each call count as a use, even when the trimmed copy is already
    // there.
    const std::optional<CapturedImage> picture = image(tag);
    if (!picture) {
        trimmedImages.erase(tag);
        return nullptr;
    }
    // A trimmed copy is reused only while its source is still the item's current picture; a newly
    // captured picture fails the comparison and is trimmed afresh.
    if (const auto made = trimmedImages.find(tag); made != trimmedImages.end() && made->second.source == picture->cgImage) {
        return made->second.image;
    }
    // Only the side columns go: rows are kept so that every item keeps the bar's height.
    const auto mask = AlphaMask::make(picture->cgImage, 0);
    const ImageRef trimmed = mask ? mask->trimmedImage({RectEdge::minX, RectEdge::maxX}) : picture->cgImage;
    if (!trimmed) return nullptr;
    // Pixels divided by the scale give points: a trimmed picture 44 pixels wide at scale 2 becomes
    // 22 points wide.
    auto made = std::make_shared<NSImage>(
        trimmed, Size{trimmed->width() / picture->scale, trimmed->height() / picture->scale});
    // Trimmed copies are swept lazily, once they outnumber the pictures. Those whose tag has no
    // picture go, which keeps the map at no more than one entry above the pictures after the
    // insertion below.
    if (images.get().size() < trimmedImages.size()) {
        std::erase_if(trimmedImages, [&](const auto& entry) { return !images.get().contains(entry.first); });
    }
    trimmedImages[tag] = TrimmedImage{picture->cgImage, made};
    return made;
}

std::size_t MenuBarItemImageCache::removeInvalidEntries(const std::unordered_set<MenuBarItemTag>& keeping) {
    const Dependencies* const dependencies = started();
    if (!dependencies) return 0;
    // Validity is judged by item, not by window, so the picture of a current item survives when
    // its window is replaced.
    std::unordered_set<MenuBarItemTag> valid = itemKeys(keeping);
    for (const MenuBarItem& item : dependencies->items.currentItemCache().managedItems()) {
        valid.insert(itemKey(item.tag));
    }
    const auto isInvalid = [&](const MenuBarItemTag& tag) { return !valid.contains(itemKey(tag)); };
    std::size_t removed = 0;
    // Checks before modifying, so that `images` is left untouched when nothing is to go.
    if (std::ranges::any_of(images.get(), [&](const auto& entry) { return isInvalid(entry.first); })) {
        images.modify([&](ImageMap& pictures) { removed = std::erase_if(pictures, [&](const auto& entry) {
                                                    return isInvalid(entry.first);
                                                }); });
    }
    // Runs even when no picture was removed, because the use order can hold tags that have no
    // picture.
    accessOrder.filter([&](const MenuBarItemTag& tag) { return !isInvalid(tag); });
    if (removed > 0) {
        log_.info(fmt::format("Cache cleanup: removed {} invalid entries with missing window information", removed));
    }
    return removed;
}

std::vector<MenuBarItemTag> MenuBarItemImageCache::evictionCandidates(
    std::size_t count, const std::unordered_set<MenuBarItemTag>& protecting) const {
    std::vector<MenuBarItemTag> candidates;
    // A picture missing from the use order has no known use, so it goes before any ranked one.
    // With pictures A, B and C, the order B, C and a count of 2, the answer is A, then B.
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

// Unlike image(), this leaves the use order alone and works on any map it is given. When several
// windows of one item are stored, the map's unspecified order decides which is found.
std::optional<CapturedImage> MenuBarItemImageCache::findImage(const MenuBarItemTag& tag, const ImageMap& images) {
    if (const auto exact = images.find(tag); exact != images.end()) return exact->second;
    if (tag.isWellKnownNamespace()) return std::nullopt;
    const auto sameItem = std::ranges::find_if(images, [&](const auto& entry) { return isSameItem(entry.first, tag); });
    if (sameItem == images.end()) return std::nullopt;
    return sameItem->second;
}

void MenuBarItemImageCache::handleMemoryPressure() {
    if (!images.get().empty()) {
        const std::size_t count = images.get().size();
        // Rounds the evicted half up: of 5 pictures 3 go and 2 stay, and a single picture goes
        // too.
        const std::vector<MenuBarItemTag> evicted = evictionCandidates(count - count / 2, {});
        images.modify([&](ImageMap& pictures) {
            for (const MenuBarItemTag& tag : evicted) pictures.erase(tag);
        });
        for (const MenuBarItemTag& tag : evicted) accessOrder.remove(tag);
        log_.info(fmt::format("Memory pressure: Cleared {} items from cache", evicted.size()));
    }
    const std::optional<DisplayID> kept = lastCaptureDisplayID.get();
    // Without a capture display `kept` is empty and differs from every key, so all the snapshots
    // go.
    std::erase_if(imagesByDisplay, [&](const auto& entry) { return entry.first != kept; });
    for (auto& [display, pictures] : imagesByDisplay) {
        // The kept snapshot is cut down to the pictures that survived; otherwise it would go on
        // holding those just evicted.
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
    // With nothing to keep, only the currently managed items count as valid. Before the start this
    // removes nothing, yet the failure records below are still cleared.
    const std::size_t removed = removeInvalidEntries({});
    const std::size_t records = failedCaptures_.size();
    failedCaptures_.clear();
    log_.info(fmt::format("Manual cache cleanup completed: removed {} invalid entries, cleared {} failed captures",
                          removed, records));
}

void MenuBarItemImageCache::logCacheStatus(const std::string& reason) const {
    const std::size_t count = images.get().size();
    // Counts by the number of failures alone, whatever the age of the latest one.
    const auto blacklisted = std::ranges::count_if(
        failedCaptures_, [](const auto& entry) { return entry.second.failureCount >= kBlacklistThreshold; });
    std::vector<std::string> order;
    for (const MenuBarItemTag& tag : accessOrder) order.push_back(tag.description());
    // The percentage is a whole number rounded down: 33 pictures against the bound of 200 show as
    // 16%, with an estimate of 3300 KB.
    log_.info(fmt::format("=== Image Cache Status: {} ===\n"
                          "Cache size: {}/{} ({}% full)\n"
                          "LRU order count: {}\n"
                          "Failed captures: {} (blacklisted: {})\n"
                          "Memory impact: ~{}KB (estimated)\n"
                          "LRU order: {}\n"
                          "{}",
                          reason, count, kCacheBound, count * 100 / kCacheBound, accessOrder.size(),
                          failedCaptures_.size(), blacklisted, count * kEstimatedKilobytesPerImage,
                          fmt::join(order, ", "), std::string(kStatusRuleLength, '=')));
}

std::filesystem::path MenuBarItemImageCache::cacheFileURL() { return ImageCacheFile::location(); }

Task<void> MenuBarItemImageCache::saveToDisk() {
    requireMainActor();
    if (images.get().empty()) co_return;
    // The pictures are copied into the task here on the main thread, so later changes to `images`
    // cannot reach the writer.
    auto writing = startTask(WorkerPool::shared(), writeCacheFile(images.get(), cacheFileURL(), log_),
                             TaskPriority::background);
    co_await writing.value();
}

void MenuBarItemImageCache::loadFromDisk() {
    requireMainActor();
    const std::filesystem::path file = cacheFileURL();
    removeInterruptedWrites(file);
    std::error_code unreadable;
    // A missing file is an ordinary case and ends here without a log line; so does a failed check,
    // which the error code keeps from throwing.
    if (!std::filesystem::exists(file, unreadable)) return;
    diskLoadTask_ = startTask(WorkerPool::shared(), loadCacheFile(file, log_), TaskPriority::background);
}

Task<void> MenuBarItemImageCache::loadCacheFile(std::filesystem::path file, DiagLog log) {
    // Until the hop back, this runs off the main thread and touches nothing of the cache.
    if (isTaskCancelled()) co_return;
    std::optional<LoadedPictures> loaded = readCacheFile(file, log);
    if (!loaded) co_return;
    co_await hopTo(RunLoop::main());
    // A cancellation may have come while the file was being read, so this check has to precede the
    // first use of a member.
    if (isTaskCancelled()) co_return;
    images.modify([&](ImageMap& pictures) {
        for (const auto& [tag, picture] : loaded->pictures) pictures.insert_or_assign(tag, picture);
    });
    // Ranks the loaded pictures; left out of the order, they would be the first that
    // evictionCandidates offers.
    for (const auto& [tag, picture] : loaded->pictures) accessOrder.markUsed(tag);
    log_.debug(fmt::format("Loaded {} images from disk cache ({}s old)", loaded->pictures.size(),
                           ImageCacheFile::wholeSeconds(loaded->age)));
}

}  // namespace vell
