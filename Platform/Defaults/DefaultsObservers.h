#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Defaults/DefaultsChange.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vell {

using DefaultsObserver = std::function<void(const std::vector<DefaultsChange>&)>;

// The observers of one domain. Safe from any thread; observers are called without any lock held, so they may
// read and write settings or end observations. An observation ends when its subscription is cancelled or
// destroyed, after which its observer is not called again; the subscription may outlive the observers.
class DefaultsObservers {
public:
    Subscription add(DefaultsObserver observer);
    void notify(const std::vector<DefaultsChange>& changes) const;

private:
    struct Entry {
        DefaultsObserver observer;
        std::atomic<bool> active{true};
    };
    struct Registry {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    std::shared_ptr<Registry> registry_ = std::make_shared<Registry>();
};

}  // namespace vell
