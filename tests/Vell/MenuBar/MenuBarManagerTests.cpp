/*
 * Tests the menu bar manager over its life: the state it starts with, the way its sections behave
 * before and after the set-up, and what it cancels when destroyed. The fixture makes the manager
 * without setting it up, and a test that needs the set-up first hands it to the assembly. Before
 * that step, sections answer with neutral values and ignore requests to show.
 */
#include "Platform/Concurrency/CancellationError.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "tests/Vell/MenuBar/MenuBarFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

// A manager made as the application state makes it, not set up yet.
class MenuBarManagerTest : public ControlItemTest {
protected:
    // Held by pointer so that a test can give the manager away or destroy it midway. After either,
    // this member is null and must not be used.
    std::unique_ptr<MenuBarManager> made = std::make_unique<MenuBarManager>(menuBarDependencies());
};

TEST_F(MenuBarManagerTest, AFreshManagerHoldsTheInitialStateAndTheThreeSectionsInNameOrder) {
    EXPECT_TRUE(made->showOnHoverAllowed.get());
    EXPECT_FALSE(made->lastShowTimestamp.get());
    EXPECT_FALSE(made->isHidingApplicationMenus.get());
    EXPECT_FALSE(made->isManuallyHidingApplicationMenus.get());
    EXPECT_FALSE(made->pendingHideActivationIsAccessory.get());
    EXPECT_FALSE(made->hideApplicationMenusActivationTask);
    EXPECT_FALSE(made->isMenuBarHiddenBySystem.get());
    EXPECT_FALSE(made->isZenModeActive.get());
    EXPECT_TRUE(made->sectionsRevealedBeforeZenMode.get().empty());
    EXPECT_TRUE(made->showOnHoverAllowedBeforeZenMode.get());
    EXPECT_FALSE(made->isAnySectionShown());
    EXPECT_FALSE(made->zelBarPanel().isPresented());
    EXPECT_EQ(made->wallpaperChangeMonitor().fileURL(), WallpaperChangeMonitor::defaultIndexURL());
    EXPECT_EQ(made->wallpaperChangeMonitor().debounce(), std::chrono::milliseconds(500));

    ASSERT_EQ(made->sections().size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) {
        const MenuBarSection& section = *made->sections()[index];
        EXPECT_EQ(section.name(), kAllMenuBarSectionNames[index]);
        // The cast relies on both enumerations having the same values for the same section.
        EXPECT_EQ(section.controlItem().identifier(), static_cast<ControlItemIdentifier>(section.name()));
        EXPECT_EQ(section.desiredState.get(), kHide);
        // Comparing addresses shows that the lookups return the manager's own objects and not
        // copies.
        EXPECT_EQ(made->section(section.name()), &section);
        EXPECT_EQ(made->controlItem(section.name()), &section.controlItem());
    }
}

TEST_F(MenuBarManagerTest, ObservableFieldsAnnounceOnlyChanges) {
    int announced = 0;
    const Subscription subscription = made->showOnHoverAllowed.observe([&](bool) { ++announced; });
    // True is already the value, so nothing is announced. The count of 0 also shows that observing
    // does not call back at once with the current value.
    made->showOnHoverAllowed.set(true);
    EXPECT_EQ(announced, 0);
    made->showOnHoverAllowed.set(false);
    EXPECT_EQ(announced, 1);
}

TEST_F(MenuBarManagerTest, TheSetUpAddsTheVisibleDividerEvenWithoutItsIconAndTakesEachItemsStateAsDesired) {
    // Set before the set-up, so that the visible divider is added while its icon is already
    // switched off.
    general.showZelIcon.set(false);
    assembly->setMenuBarManager(std::move(made));
    setUp();
    // The move emptied the fixture's pointer, so the manager is reached through the assembly from
    // here on.
    MenuBarManager& manager = *assembly->menuBarManager();
    EXPECT_TRUE(statusItem(MenuBarSectionName::visible).isVisible()) << "added, in its disabled form";
    for (const auto& section : manager.sections()) {
        EXPECT_EQ(section->desiredState.get(), section->controlItem().state.get());
    }
}

TEST_F(MenuBarManagerTest, SectionsGiveTheirNeutralAnswersUntilTheSetUpStartsThem) {
    MenuBarSection& hidden = *made->section(MenuBarSectionName::hidden);
    EXPECT_FALSE(hidden.shouldUseZelBar());
    EXPECT_EQ(hidden.requiredInlineWidth(), 0);
    EXPECT_EQ(hidden.inlineSpaceCheck(*platform.screens().mainScreen()), InlineSpaceResult::noRoom);
    EXPECT_FALSE(hidden.isMouseInsideMenuBar());
    EXPECT_TRUE(hidden.isHidden());
    // Without the set-up this changes nothing: no time of showing is recorded and the desired
    // state stays at hide.
    hidden.show(true);
    EXPECT_FALSE(made->lastShowTimestamp.get());
    EXPECT_EQ(hidden.desiredState.get(), kHide);
}

// The flag is held by reference, so it must outlive the task. It is set only if the sleep is
// cancelled, and the exception ends here, so the task finishes normally.
Task<void> sleepRecordingCancellation(bool& cancelled) {
    try {
        co_await sleep(std::chrono::hours(1));
    } catch (const CancellationError&) {
        cancelled = true;
    }
}

TEST_F(MenuBarManagerTest, DestructionCancelsTheObservationTasksAndThePendingActivation) {
    std::array<bool, 7> cancelled{};
    // One pointer for each of the seven flags. The loop below takes its bound from the flags, so
    // the two lists must keep the same length.
    TaskHandle<void>* tasks[] = {&made->displayConfigurationsObservationTask, &made->settingsWindowObservationTask,
                                 &made->appearanceConfigurationObservationTask, &made->itemCacheHotkeyObservationTask,
                                 &made->hideDockIconWhenTogglingObservationTask, &made->attentionObservationTask,
                                 &made->hideApplicationMenusActivationTask};
    for (std::size_t index = 0; index < cancelled.size(); ++index) {
        *tasks[index] = startTask(RunLoop::main(), sleepRecordingCancellation(cancelled[index]));
    }
    bool subscriptionCancelled = false;
    made->settingsWindowVisibilityCancellable = Subscription([&] { subscriptionCancelled = true; });
    // Lets each task reach its sleep inside the try block, where a cancellation is recorded.
    settle();

    // The pointers in the list dangle from here on, so only the flags are read afterwards.
    made.reset();
    settle();
    EXPECT_THAT(cancelled, ::testing::Each(true));
    EXPECT_TRUE(subscriptionCancelled);
    // Moves the clock past the hour the sleeps asked for, so that a timer left behind would fire
    // now, with the manager already gone.
    time.advance(std::chrono::hours(1));
    settle();
}

}  // namespace
}  // namespace vell::test
