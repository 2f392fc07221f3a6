#pragma once

#include <functional>

namespace vell {

// An item's clicks in the Zel bar, forwarded to the real item by their owner (ZelBarClickForwarding.h).
struct ZelBarItemActions {
    std::function<void()> leftClick;
    std::function<void()> rightClick;
};

}  // namespace vell
