/*
 * Checks the order in which currentBounds looks for an item's frame: by its window, then by its
 * identity, and failing both with an EventError. Each test reads an item and then makes that
 * reading out of date.
 */
#include "Vell/ItemManager/Common/EventError.h"
#include "Vell/ItemManager/MenuBarItemManager.h"
#include "tests/Vell/ItemManager/ItemManagerDependencies.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

// An application's items on the simulated bar, read as the item manager reads them, with an item service that
// names every item's owner.
class CurrentBoundsTest : public EnumerationTest {
protected:
    // Members are initialised before this body runs, so both status items already exist when the
    // answers are set up.
    CurrentBoundsTest() { answerEveryItem(); }

    MenuBarItem readItem(sim::StatusItemID id) {
        for (MenuBarItem& item : enumerate().items) {
            if (item.windowID == windowOf(id).number) return item;
        }
        throw std::runtime_error("item not read");
    }

    Rect currentBounds(const MenuBarItem& item) { return finish(manager.currentBounds(item)); }

    ItemManagerSettings managerSettings{loop, platform, reader, defaults};
    MenuBarItemManager manager{managerSettings.dependencies()};
    sim::Pid app = launch("com.example.app");
    sim::StatusItemID first = addItem(app, "first", 10);
    sim::StatusItemID second = addItem(app, "second", 20);
};

TEST_F(CurrentBoundsTest, ALiveWindowGivesItsFrameWhateverTheItemRemembers) {
    MenuBarItem item = readItem(first);
    // Made-up bounds, so a result taken from the item instead of its window would show.
    item.bounds = makeRect(1, 2, 3, 4);
    EXPECT_EQ(currentBounds(item), frameOf(first));
}

TEST_F(CurrentBoundsTest, AnItemWhoseWindowWasReplacedIsFoundByItsIdentity) {
    const MenuBarItem stale = readItem(first);
    world.removeStatusItem(first);
    const sim::StatusItemID replacement = addItem(app, "first", 10);
    // The replacement was added after the constructor's call, so the service needs an answer for
    // it too.
    answerEveryItem();
    // With the same window number the lookup by window would succeed and the identity would go
    // untested.
    ASSERT_NE(windowOf(replacement).number, stale.windowID);
    EXPECT_EQ(currentBounds(stale), frameOf(replacement));
}

TEST_F(CurrentBoundsTest, NoWindowAndNoMatchIsMissingBoundsForTheItemGiven) {
    const MenuBarItem gone = readItem(second);
    world.removeStatusItem(second);
    try {
        currentBounds(gone);
        ADD_FAILURE() << "bounds found";
    } catch (const EventError& error) {
        EXPECT_EQ(error.kind(), EventError::Kind::missingItemBounds);
        // The item is optional in the error, so the test stops here before reading through an
        // empty one.
        ASSERT_TRUE(error.item());
        EXPECT_EQ(error.item()->windowID, gone.windowID);
    }
}

}  // namespace
}  // namespace vell::test
