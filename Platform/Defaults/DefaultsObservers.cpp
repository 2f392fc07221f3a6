#include "Platform/Defaults/DefaultsObservers.h"

namespace vell {

Subscription DefaultsObservers::add(DefaultsObserver observer) {
    auto entry = std::make_shared<Entry>();
    entry->observer = std::move(observer);
    {
        std::lock_guard lock(registry_->mutex);
        registry_->entries.push_back(entry);
    }
    std::weak_ptr<Registry> registry = registry_;
    return Subscription([registry, entry] {
        entry->active = false;
        if (auto live = registry.lock()) {
            std::lock_guard lock(live->mutex);
            std::erase(live->entries, entry);
        }
    });
}

// Works on a copy of the list so that observers can come and go meanwhile; one ended by an earlier observer
// of the same notification is skipped.
void DefaultsObservers::notify(const std::vector<DefaultsChange>& changes) const {
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(registry_->mutex);
        entries = registry_->entries;
    }
    for (const auto& entry : entries) {
        if (entry->active) {
            entry->observer(changes);
        }
    }
}

}  // namespace vell
