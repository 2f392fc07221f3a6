/*
 * Disables nest: only the outermost pair switches the monitors, and an enable without one is
 * ignored.
 */
#include "Vell/Input/HIDEventManager.h"

namespace vell {

void HIDEventManager::disable() {
    if (disableCount_ == 0) monitorsEnabled_ = false;
    ++disableCount_;
}

void HIDEventManager::enable() {
    if (disableCount_ <= 0) return;
    if (--disableCount_ == 0) monitorsEnabled_ = true;
}

}  // namespace vell
