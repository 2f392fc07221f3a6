/*
 * Checks what `AppState::create` has ready before any set-up runs. A state is made while an
 * ordinary space is active and another while a full-screen one is, and each must have read the
 * space and the screen count by itself, with its managers present but not started.
 */
#include "Vell/App/AppState.h"
#include "tests/Vell/App/AppStateFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

// The application state made as the application makes it, from the platform and the process-wide objects.
class AppStateCreationTest : public test::AppStateTest {
protected:
    std::shared_ptr<AppState> create() {
        // Lends the fixture's objects to the new state, which stands beside the fixture's own
        // `appState` and is dropped before them.
        return AppState::create({.platform = platform,
                                 .notifications = notifications,
                                 .constants = constants,
                                 .screenCapture = screenCapture,
                                 .strings = strings,
                                 .defaults = defaults,
                                 .systemDefaults = systemDefaults});
    }
};

TEST_F(AppStateCreationTest, EveryManagerIsMadeWithoutTheStateAndTheSpaceAndScreensAreReadOnce) {
    struct Case {
        sim::SpaceKind kind;
        bool isFullscreen;
    };
    for (const Case space : {Case{sim::SpaceKind::ordinary, false}, Case{sim::SpaceKind::fullScreen, true}}) {
        const SpaceID active = world.addSpace(builtIn, space.kind);
        // The switch has to come before `create`, because the space is expected to be known from
        // the creation alone, with no settling in between.
        world.switchSpace(builtIn, active);
        const std::shared_ptr<AppState> created = create();
        EXPECT_EQ(created->activeSpace.get(), (SpaceInfo{active, space.isFullscreen}));
        EXPECT_EQ(created->lastKnownScreenCount.get(), 1);
        ASSERT_NE(created->menuBarManager(), nullptr);
        EXPECT_EQ(created->itemManager().started(), nullptr);
        EXPECT_FALSE(created->imageCache().isStarted());
        ASSERT_NE(created->spacerManager(), nullptr);
        EXPECT_TRUE(created->spacerManager()->spacers.get().empty()) << "the spacers are loaded by the set-up";
        EXPECT_TRUE(created->openWindows.get().empty());
    }
}

}  // namespace
}  // namespace vell
