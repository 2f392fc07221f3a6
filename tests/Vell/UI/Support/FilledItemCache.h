#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Vell/ItemManager/ItemCacheSource.h"

#include <functional>
#include <map>
#include <variant>
#include <vector>

namespace vell::test {

// An item cache the test fills, telling of each fill as the item manager tells of a cache pass.
class FilledItemCache final : public ItemCacheSource {
public:
    const ItemCache& currentItemCache() const override { return cache; }
    Subscription observeItemCache(std::function<void()> observer) const override {
        return changed.publisher().sink([observer = std::move(observer)](std::monostate) { observer(); });
    }
    bool hasItemsEjectedPastNotch() const override { return false; }
    Task<bool> isAnyItemMenuOpen() override { co_return false; }

    void fill(std::map<MenuBarSectionName, std::vector<MenuBarItem>> storage) {
        cache.storage = std::move(storage);
        changed.send({});
    }

    ItemCache cache;
    PassthroughSubject<std::monostate> changed;
};

}  // namespace vell::test
