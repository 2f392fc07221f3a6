#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Vell/ItemManager/ControlItems/ControlItemPair.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplier.h"
#include "Vell/ItemManager/Layout/SavedLayoutApplyRequest.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "Vell/Items/MenuBarItem.h"
#include "tests/Support/RunLoopWait.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vell::test {

// Has the saved-layout apply see the bar of `items` diverge from the saved order once, so that the divergence waits
// for its confirmation on a later pass: for that one look the saved order holds one of the items in a section it
// does not stand in, as the apply's own test judges it. The saved order is as it was afterwards.
inline void observeLayoutDivergence(RunLoop& loop, MenuBarItemManager& manager, std::vector<MenuBarItem> items,
                                    const ControlItemPair& controlItems) {
    ObservedProperty<SectionOrder>& saved = manager.layoutStore().savedSectionOrder();
    const SectionOrder kept = saved.get();
    const bool diverges = [&] {
        for (const MenuBarItem& item : items) {
            for (const char* section : {"visible", "hidden"}) {
                saved.set({{section, {item.tag.tagIdentifier()}}});
                if (manager.savedLayoutApplier().savedLayoutDiverges(items, controlItems)) return true;
            }
        }
        return false;
    }();
    if (diverges) {
        EXPECT_FALSE(finish(loop, manager.applySavedLayout({.items = std::move(items),
                                                            .controlItems = controlItems,
                                                            .bypassCooldown = true})));
    }
    saved.set(kept);
    ASSERT_TRUE(diverges) << "no item of the bar can stand elsewhere than the saved order puts it";
    EXPECT_TRUE(manager.savedLayoutApplier().isDivergencePending());
}

}  // namespace vell::test
