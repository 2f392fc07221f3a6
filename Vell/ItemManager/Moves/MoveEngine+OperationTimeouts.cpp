/*
 * Keeps a learned time-out per item tag for moves and another for clicks. A lookup prefers the
 * learned value and otherwise falls back to a starting value chosen from the tag; an update blends
 * a new duration with that lookup, clamps the result and stores it for the next one. Both maps
 * belong to the main actor. Pruning forgets tags that are no longer present, so an item that
 * returns begins from its starting value again.
 */
#include "Vell/ItemManager/Moves/MoveEngine.h"

#include "Platform/Concurrency/MainActor.h"
#include "Shared/Diagnostics/DurationDescription.h"

#include <algorithm>
#include <array>
#include <cassert>

namespace vell {

namespace {

constexpr Duration kDefaultMoveTimeout = std::chrono::milliseconds(250);
// Control Center's combined module answers moves more slowly than its single items.
constexpr Duration kBentoBoxMoveTimeout = std::chrono::milliseconds(350);
constexpr Duration kShortestMoveTimeout = std::chrono::milliseconds(75);
constexpr Duration kLongestMoveTimeout = std::chrono::seconds(1);
constexpr Duration kDefaultClickTimeout = std::chrono::milliseconds(350);
constexpr Duration kSlowClickTimeout = std::chrono::milliseconds(500);
constexpr Duration kShortestClickTimeout = std::chrono::milliseconds(200);
constexpr Duration kLongestClickTimeout = std::chrono::seconds(1);

// Applications whose items are known to take longer to answer a click; matched as parts of the namespace text.
constexpr std::array<std::string_view, 5> kSlowClickNamespaces = {
    "com.bitsplash.PasteNow", "com.if.Amphetamine", "com.example.SlowClickUtility", "com.example.SlowClickMonitor",
    "com.example.SlowClickMenuBarOrganizer",
};

}  // namespace

Duration MoveEngine::moveOperationTimeout(const MenuBarItemTag& tag) const {
    requireMainActor();
    const auto& timeouts = moveOperationTimeouts_;
    if (const auto found = timeouts.find(tag); found != timeouts.end()) return found->second;
    // Reached only while nothing has been learned for the tag. Both conditions must hold, and the
    // title is matched by prefix, so any suffix after BentoBox is accepted.
    if (tag.namespace_ == MenuBarItemTag::Namespace::controlCenter() && tag.title.starts_with("BentoBox")) {
        return kBentoBoxMoveTimeout;
    }
    return kDefaultMoveTimeout;
}

void MoveEngine::updateMoveOperationTimeout(Duration reported, const MenuBarItemTag& tag) {
    requireMainActor();
    const Duration current = moveOperationTimeout(tag);
    // A longer report is taken at once; shorter ones only halve the distance.
    const Duration candidate = reported > current ? reported : (reported + current) / 2;
    // Clamping follows the blend. From 250 ms, a report of 1500 ms is stored as 1 s; a following
    // report of 100 ms then gives (100 + 1000) / 2 = 550 ms.
    const Duration learned = std::clamp(candidate, kShortestMoveTimeout, kLongestMoveTimeout);
    moveOperationTimeouts_.insert_or_assign(tag, learned);
}

Duration MoveEngine::defaultClickOperationTimeout(const MenuBarItemTag::Namespace& namespace_) {
    const std::string text = namespace_.description();
    // Looks for each entry anywhere in the text and respects case, so a longer identifier that
    // contains an entry also gets the 500 ms start instead of 350 ms.
    const bool isSlow = std::any_of(kSlowClickNamespaces.begin(), kSlowClickNamespaces.end(),
                                    [&](std::string_view entry) { return text.find(entry) != std::string::npos; });
    return isSlow ? kSlowClickTimeout : kDefaultClickTimeout;
}

Duration MoveEngine::clickOperationTimeout(const MenuBarItemTag& tag) const {
    requireMainActor();
    const auto& timeouts = clickOperationTimeouts_;
    if (const auto found = timeouts.find(tag); found != timeouts.end()) return found->second;
    return defaultClickOperationTimeout(tag.namespace_);
}

void MoveEngine::updateClickOperationTimeout(Duration measured, const MenuBarItem& item) {
    requireMainActor();
    // Unlike moves, clicks are averaged in both directions, so one slow answer raises the value by
    // half the distance: 350 ms and a measured 450 ms give 400 ms. The first update averages
    // against the starting value, and a measured 3 s is cut from 1675 ms to the 1 s limit.
    const Duration learned =
        std::clamp((measured + clickOperationTimeout(item.tag)) / 2, kShortestClickTimeout, kLongestClickTimeout);
    clickOperationTimeouts_.insert_or_assign(item.tag, learned);
    log_.debug("Updated click timeout for " + item.logDescription() + ": " + wholeMilliseconds(learned) +
               "ms (measured: " + wholeMilliseconds(measured) + "ms)");
}

void MoveEngine::pruneOperationTimeouts(const std::unordered_set<MenuBarItemTag>& presentTags) {
    // Takes the map by value and filters that copy, after which the member is replaced by
    // assignment. The auto parameter lets one lambda serve both maps. An empty set of present tags
    // clears everything learned.
    const auto keepPresent = [&](auto timeouts) {
        std::erase_if(timeouts, [&](const auto& entry) {
            requireMainActor();
            return !presentTags.contains(entry.first);
        });
        return timeouts;
    };
    moveOperationTimeouts_ = keepPresent(moveOperationTimeouts_);
    clickOperationTimeouts_ = keepPresent(clickOperationTimeouts_);
}

}  // namespace vell
