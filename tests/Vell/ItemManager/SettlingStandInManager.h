#pragma once

#include "Vell/ItemManager/MenuBarItemManager.h"

#include <optional>

namespace vell::test {

// An item manager that tells the passes and its collaborators whether a settling period is in force as `settling`
// says, once it is set, without a period's polls.
class SettlingStandInManager : public MenuBarItemManager {
public:
    using MenuBarItemManager::MenuBarItemManager;
    bool isInStartupSettling() const override {
        return settling.value_or(MenuBarItemManager::isInStartupSettling());
    }

    std::optional<bool> settling;
};

}  // namespace vell::test
