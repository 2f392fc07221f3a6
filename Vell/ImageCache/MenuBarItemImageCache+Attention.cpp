/*
 * Publishes the tags of menu bar items whose pictures suggest they want attention. updateAttention
 * takes a batch of refreshed pictures, records a fingerprint of each watched one in
 * attentionDetector, then asks isSeekingAttention about each watched tag. What is watched comes
 * from the user default and the identifier set, both weighed in watchedTags. The methods that
 * change this state require the main actor.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Defaults/ReferenceDate.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/ImageCache/KeyedHasher.h"

#include <fmt/format.h>

#include <bit>

namespace vell {

void MenuBarItemImageCache::setAttentionDetectionItemIdentifiers(std::unordered_set<std::string> identifiers) {
    requireMainActor();
    if (identifiers == attentionDetectionItemIdentifiers_) return;
    attentionDetectionItemIdentifiers_ = std::move(identifiers);
    updateLiveRefreshState();
}

// The picture must hold an image, as it is dereferenced unchecked. Dimensions go in before the
// bytes, so 2x8 and 4x4 pictures with equal bytes still feed the hasher differently.
std::int64_t MenuBarItemImageCache::fingerprint(const CapturedImage& picture) {
    KeyedHasher hasher = KeyedHasher::seededForProcess();
    hasher.combine(static_cast<std::uint64_t>(picture.cgImage->width()));
    hasher.combine(static_cast<std::uint64_t>(picture.cgImage->height()));
    // Both zeros feed the bits of +0.
    hasher.combine(std::bit_cast<std::uint64_t>(picture.scale == 0 ? 0.0 : picture.scale));
    hasher.combine(picture.cgImage->data());
    return std::bit_cast<std::int64_t>(hasher.finalize());
}

std::optional<MenuBarItemImageCache::TagSet> MenuBarItemImageCache::watchedTags() const {
    // Read on every update rather than through the settings model, so that a change made anywhere counts at once.
    const bool everyItem = Defaults::isOn(Defaults::Key::surfaceItemsSeekingAttention);
    // No value means watching is off; an empty set means it is on but no cached picture matches.
    if (!everyItem && attentionDetectionItemIdentifiers_.empty()) return std::nullopt;
    TagSet watched;
    for (const auto& [tag, picture] : images.get()) {
        if (everyItem || attentionDetectionItemIdentifiers_.contains(tag.tagIdentifier())) watched.insert(tag);
    }
    return watched;
}

void MenuBarItemImageCache::updateAttention(const ImageMap& refreshed) {
    requireMainActor();
    const std::optional<TagSet> watched = watchedTags();
    if (!watched) {
        if (!tagsSeekingAttention.get().empty()) tagsSeekingAttention.set({});
        return;
    }
    const double now = secondsSinceReferenceDate(WallClock::now());
    for (const auto& [tag, picture] : refreshed) {
        if (watched->contains(tag)) attentionDetector.record(fingerprint(picture), tag, now);
    }
    // Samples of tags that left the watched set are dropped, so the detector does not keep growing
    // as items come and go.
    std::erase_if(attentionDetector.samples, [&](const auto& entry) { return !watched->contains(entry.first); });

    TagSet seeking;
    for (const MenuBarItemTag& tag : *watched) {
        if (isSeekingAttention(tag, now)) seeking.insert(tag);
    }
    if (seeking == tagsSeekingAttention.get()) return;
    // Counted before the move below, after which the set's contents can no longer be relied on.
    const std::size_t count = seeking.size();
    tagsSeekingAttention.set(std::move(seeking));
    if (count > 0) log_.debug(fmt::format("attention: {} item(s) seeking attention", count));
}

void MenuBarItemImageCache::clearAttention(const MenuBarItemTag& tag) {
    requireMainActor();
    // The samples go too; otherwise the changes already recorded could flag the item again at the
    // next update.
    attentionDetector.samples.erase(tag);
    TagSet tags = tagsSeekingAttention.get();
    tags.erase(tag);
    tagsSeekingAttention.set(std::move(tags));
}

}  // namespace vell
