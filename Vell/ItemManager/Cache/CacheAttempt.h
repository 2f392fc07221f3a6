#pragma once

namespace vell {

// Tells the caller of a cache pass whether that pass completed an authoritative cycle: it published, and no item
// moved between its start and its end. The caller makes it and hands it in; the pass sets it as it ends, also
// when it ends early. Main thread only.
struct CacheAttempt {
    bool didCompleteCycle = false;
};

}  // namespace vell
