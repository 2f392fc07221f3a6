/*
 * Checks when the pointer goes back to where it stood at the start of a batch of moves, and that
 * the cursor hidden for the batch shows again. A shared run record carries the batch's start time,
 * the saved location and the mark that the restore is done; each test changes the simulated
 * pointer in virtual time and then calls the restore on that record. A warp stands for what the
 * moves do to the pointer, while a mouse move or a click counts as the person's own input and
 * keeps the pointer where it is.
 */
#include "Vell/Foundation/MouseHelpers.h"
#include "Vell/ItemManager/Layout/ApplyRunState.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::Not;

constexpr char kPreservingLine[] = "DEBUG Profile layout: preserving physical pointer movement made during the batch";

// A batch that began with the pointer at (300, 400) and the cursor hidden, a second after the person last
// touched the mouse.
class ProfileApplyPointerRestoreTest : public MenuBarItemManagerTest {
protected:
    // The second between the mouse move and the batch's start keeps that input outside the batch;
    // otherwise it could pass for the person's movement during it.
    ProfileApplyPointerRestoreTest() {
        world.moveMouse(kBatchPointer);
        time.advance(1s);
        time.runUntilIdle();
        run.batchStart = ContinuousClock::now();
        run.savedPointerLocation = kBatchPointer;
        MouseHelpers::hideCursor();
        logLines.sinceLastLook();
    }

    static constexpr Point kBatchPointer{300, 400};
    ApplyRunState run;
};

TEST_F(ProfileApplyPointerRestoreTest, ThePointerGoesBackOnlyWhenThePersonLeftItAlone) {
    struct Case {
        std::string name;
        std::function<void()> duringBatch;
        std::optional<Point> saved;
        Point pointerAfter;
        bool preserves;
    };
    // In the click case the pointer gets to its place by a warp, so the click alone has to count
    // as the person's input. Without a saved location there is nowhere to go back to, yet the
    // cursor must still be shown.
    const std::vector<Case> cases = {
        {"a move of the batch carried the pointer away", [&] { world.warpPointer({900, 12}); }, kBatchPointer,
         kBatchPointer, false},
        {"no location was read at the start", [&] { world.warpPointer({900, 12}); }, std::nullopt, {900, 12}, false},
        {"the person moved the mouse meanwhile", [&] { world.moveMouse({700, 500}); }, kBatchPointer, {700, 500}, true},
        {"the person clicked meanwhile",
         [&] {
             world.warpPointer({650, 300});
             world.click({650, 300}, MouseButton::left, 1, {});
         },
         kBatchPointer, {650, 300}, true},
    };
    for (const Case& c : cases) {
        // The cases share one run, and a run already marked as restored would skip the restore
        // altogether.
        run.pointerRestored = false;
        run.savedPointerLocation = c.saved;
        run.batchStart = ContinuousClock::now();
        if (world.isCursorVisible()) MouseHelpers::hideCursor();
        time.advance(100ms);
        c.duringBatch();
        time.advance(100ms);
        time.runUntilIdle();
        logLines.sinceLastLook();

        manager->profileLayoutApply().restorePointerAfterBatch(run);

        EXPECT_EQ(world.pointer(), c.pointerAfter) << c.name;
        EXPECT_TRUE(world.isCursorVisible()) << c.name;
        const auto lines = logLines.sinceLastLook();
        if (c.preserves) {
            EXPECT_THAT(lines, Contains(kPreservingLine)) << c.name;
        } else {
            EXPECT_THAT(lines, Not(Contains(kPreservingLine))) << c.name;
        }
        // Ages this case's input by a second, so that it lies before the next case's batch start.
        time.advance(1s);
        time.runUntilIdle();
    }
}

TEST_F(ProfileApplyPointerRestoreTest, ARunRestoresAndShowsTheCursorOnce) {
    world.warpPointer({900, 12});
    manager->profileLayoutApply().restorePointerAfterBatch(run);
    ASSERT_EQ(world.pointer(), kBatchPointer);
    // Hidden again by someone else after the restore: a second restore of the run neither shows it nor warps.
    MouseHelpers::hideCursor();
    // A restore that ran again would bring the pointer back to (300, 400), so finding it still at
    // (10, 10) shows that the call did nothing.
    world.warpPointer({10, 10});

    manager->profileLayoutApply().restorePointerAfterBatch(run);

    EXPECT_FALSE(world.isCursorVisible());
    EXPECT_EQ(world.pointer(), (Point{10, 10}));
    MouseHelpers::showCursor();
}

}  // namespace
}  // namespace vell::test
