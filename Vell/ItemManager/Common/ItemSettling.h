#pragma once

#include "Platform/Concurrency/Clock.h"

#include <set>
#include <string>
#include <string_view>

namespace vell {

// The settling period of the items, for what may relaunch the applications that own them (a change of the item
// spacing): the item manager answers. Main thread only.
class ItemSettling {
public:
    // Starts a settling period that ends at the latest `maxDuration` from now, waiting for the items of
    // `expectedBundleIDs` (none for a preflight).
    virtual void startSettling(std::string_view reason, const std::set<std::string>& expectedBundleIDs,
                               Duration maxDuration) = 0;
    // Ends the settling period, unless applications are still expected back or the set-up's period runs.
    virtual void cancelStartupSettling(std::string_view reason) = 0;

protected:
    ~ItemSettling() = default;
};

}  // namespace vell
