#pragma once

namespace vell {

// The options of one cache pass, every one off unless set.
struct CacheOptions {
    bool skipRecentMoveCheck = false;
    bool resolveSourcePID = false;
    bool reuseCachedIdentities = false;
    bool skipSavedLayoutApply = false;
    bool suppressAutomaticMoves = false;
    bool suppressSavedOrderPersistence = false;
    bool bypassSavedLayoutCooldown = false;
    bool forcePersistSavedOrder = false;
};

}  // namespace vell
