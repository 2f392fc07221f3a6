#pragma once

#include "Vell/ItemManager/Cache/CachePipeline.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/ItemManager/Moves/MoveCircuitBreaker.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/Items/ItemModelFixture.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"

#include <memory>

namespace vell::test {

// A fresh item manager on an emptied standard settings domain and a simulated Mac, with a main loop on virtual
// time and the item manager's log lines kept.
class MenuBarItemManagerTest : public ItemModelTest {
protected:
    // The manager's tasks, cancelled as it goes, end on the loop.
    ~MenuBarItemManagerTest() override {
        manager.reset();
        settle();
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    ItemManagerSettings managerSettings{loop, platform, reader, defaults};
    std::unique_ptr<MenuBarItemManager> manager = std::make_unique<MenuBarItemManager>(managerSettings.dependencies());
};

// Counts the notifications one observed property sends while it lives.
class NotificationCount {
public:
    template <class T, ChangeCheck check>
    explicit NotificationCount(const ObservedProperty<T, check>& property)
        : subscription_(property.observe([this] { ++count_; })) {}

    int count() const { return count_; }

private:
    int count_ = 0;
    Subscription subscription_;
};

}  // namespace vell::test
