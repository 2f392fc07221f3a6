#pragma once

namespace vell {

// The options of one cache pass, every one off unless set, in the order the pass's entry line names them.
struct CacheOptions {
    bool skipRecentMoveCheck = false;
    bool resolveSourcePID = false;
    bool reuseCachedIdentities = false;
    bool skipSavedLayoutApply = false;
    bool suppressAutomaticMoves = false;
    bool suppressSavedOrderPersistence = false;
    bool bypassSavedLayoutCooldown = false;
    bool forcePersistSavedOrder = false;

    bool operator==(const CacheOptions&) const = default;
};

}  // namespace vell
