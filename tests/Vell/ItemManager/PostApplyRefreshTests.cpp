/*
 * Runs the refresh scheduled after a layout apply on simulated time, and follows two log
 * categories to see when it starts and with which flags.
 */
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/Layout/ProfileLayoutApply.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The follow-up of an apply: 0.3 s later a pass over the bar that only looks, then the image cache cleaned.
class PostApplyRefreshTest : public ItemManagerAppTest {
protected:
    // Records a failed capture so that the cleanup has something to clear, then discards the lines
    // logged so far. Without that, the emptiness checks at 299 ms would trip over output from the
    // setup itself.
    PostApplyRefreshTest() {
        showOwnIconOnly();
        settle();
        const MenuBarItem failed =
            itemWithTag({MenuBarItemTag::Namespace::string("com.example.pictured"), "Item", 7, 0});
        managers->imageCache().recordCaptureFailure(failed, WallClock::now());
        logLines.sinceLastLook();
        imageLines.sinceLastLook();
    }

    CategoryLogLines imageLines{"MenuBarItemImageCache"};
};

TEST_F(PostApplyRefreshTest, ThreeTenthsOfASecondLaterTheBarIsReadAndTheImageCacheCleaned) {
    manager.profileLayoutApply().schedulePostApplyRefresh();
    // One millisecond short of the delay nothing may have happened; the single millisecond added
    // below completes the 300 and pins the delay from both sides.
    time.advance(299ms);
    settle();
    EXPECT_THAT(imageLines.sinceLastLook(), IsEmpty());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
    EXPECT_FALSE(managers->imageCache().failedCaptureTags().empty());

    time.advance(1ms);
    settle();
    EXPECT_THAT(imageLines.sinceLastLook(),
                Contains("INFO Manual cache cleanup completed: removed 0 invalid entries, cleared 1 failed captures"));
    EXPECT_TRUE(managers->imageCache().failedCaptureTags().empty());
    // The flag skipSavedLayoutApply=true keeps this pass from applying the saved order again. The
    // match stops at its comma, so whatever the line says after that is left open.
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(HasSubstr("cacheItemsRegardless: entering (skipRecentMoveCheck=true, hasCurrentItemWindowIDs="
                                   "false, resolveSourcePID=true, reuseCachedIdentities=false, "
                                   "skipSavedLayoutApply=true,")))
        << "a pass that only looks";
}

}  // namespace
}  // namespace vell::test
