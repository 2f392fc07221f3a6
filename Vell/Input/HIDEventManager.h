#pragma once

#include <cstdint>

namespace vell {

// The application's handling of clicks, hover and scrolling in the menu bar. Batches of synthetic moves turn it
// off around themselves, so that their events are not taken for the person's: disabling is counted, and the
// event monitors come back only once every disable has been matched by an enable. Main thread only.
class HIDEventManager {
public:
    // Turns the event monitors off when none was pending, then counts one more disable.
    void disable();
    // Counts one disable as ended; the last turns the event monitors on again. Does nothing when none is pending.
    void enable();

    std::int64_t disableCount() const { return disableCount_; }
    bool areEventMonitorsEnabled() const { return monitorsEnabled_; }

private:
    std::int64_t disableCount_ = 0;
    bool monitorsEnabled_ = true;
};

}  // namespace vell
