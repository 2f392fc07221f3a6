/*
 * Checks the adapter through which the layout bars read the application state: items, placement,
 * settings, item images and whether an item's owner answers. Most getters are compared by address,
 * which proves that they hand out the managers' own objects and not copies that could go stale.
 * Changes travel the other way, through subscriptions that last until they are cancelled.
 */
#include "Vell/App/AppLayoutBarItemSource.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

class AppLayoutBarItemSourceTest : public AppStateTest {
protected:
    AppLayoutBarItemSource source{*appState, platform.screens(), platform.windowServer(), platform.workspace()};
};

TEST_F(AppLayoutBarItemSourceTest, TheBarsHearOfTheCacheThePlacementAndTheAlwaysHiddenSwitchUntilTheyStop) {
    int changes = 0;
    // The count is 1 after the first change below, so subscribing does not itself call the
    // observer.
    Subscription observation = source.observeLayoutChanges([&] { ++changes; });
    MenuBarItemManager& items = appState->itemManager();
    ItemCache cache;
    cache.storage[MenuBarSectionName::hidden] = {};
    items.itemCache.set(cache);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(&source.itemCache(), &items.itemCache.get());
    items.layoutStore().newItemsPlacement().set({.sectionKey = "visible"});
    EXPECT_EQ(changes, 2);
    auto& alwaysHidden = appState->settings().advanced().enableAlwaysHiddenSection;
    // Flips the present value so that it is a real change whatever the default is.
    alwaysHidden.set(!alwaysHidden.get());
    EXPECT_EQ(changes, 3);
    observation.cancel();
    // A different placement from the one set before, so the unchanged count is due to the
    // cancelling.
    items.layoutStore().newItemsPlacement().set({.sectionKey = "hidden"});
    EXPECT_EQ(changes, 3);
}

TEST_F(AppLayoutBarItemSourceTest, ItReadsTheManagersTheSettingsAndTheImageCache) {
    EXPECT_EQ(&source.averageColorInfo(), &appState->menuBarManager()->averageColorInfo);
    EXPECT_EQ(&source.controlledIdentifiers(), &appState->settings().triggers().controlledIdentifiers());
    EXPECT_EQ(&source.alwaysUseAppIcon(), &appState->settings().advanced().alwaysUseAppIconForMenuBarItems.observable());
    EXPECT_EQ(source.tooltipDelay(), appState->settings().advanced().tooltipDelay.get());
    EXPECT_EQ(source.displayBounds().size(), platform.screens().screens().size());
    // An empty identifier belongs to no trigger, and the answer is an empty optional.
    EXPECT_EQ(source.placingTrigger(""), std::nullopt);

    const MenuBarItemTag tag{MenuBarItemTag::Namespace::string("com.example.app"), "Item", 0, 0};
    std::vector<bool> seen;
    const Subscription observation =
        source.observeCapturedImage(tag, [&](const std::optional<CapturedImage>& image) { seen.push_back(image.has_value()); });
    // Two rows of 8 bytes, at 4 bytes for each of the 2 pixels, make the 16 bytes of data handed
    // over below.
    const ImageFormat format{2, 2, 8, 32, 8, ColorSpace::sRGB, kPremultipliedLast32Big};
    appState->imageCache().images.set({{tag, CapturedImage{CGImage::create(format, std::vector<std::uint8_t>(16)), 2}}});
    EXPECT_EQ(seen, (std::vector<bool>{false, true})) << "at once, then at the change";
}

// The same process is asked before and after it stops answering, so the first answer must not be
// kept for the second.
TEST_F(AppLayoutBarItemSourceTest, AnOwnerThatStopsAnsweringIsNoLongerResponding) {
    sim::ApplicationDescription description;
    description.bundleIdentifier = "com.example.slow";
    description.name = "Slow";
    const sim::Pid pid = world.launch(description);
    EXPECT_TRUE(source.ownerResponds(pid));
    world.setUnresponsive(pid, true);
    EXPECT_FALSE(source.ownerResponds(pid));
}

}  // namespace
}  // namespace vell::test
