/*
 * Checks when a recapture of one menu bar section takes its picture, for which display, and
 * whether it asks for one at all. The tests lay out a section, await cache.recaptureSection and
 * then read what it left behind: the section's refresh stamp, the pictures kept for the display,
 * the log and the requests recorded by the capture service double.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "tests/Vell/Items/Support/CaptureServiceDouble.h"

#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::IsEmpty;

class RecaptureSectionTest : public test::ImageCacheTest {
protected:
    RecaptureSectionTest() { setUpCache(); }

    // The item alone in the section.
    void placeAlone(const MenuBarItem& item, MenuBarSectionName section) {
        if (section == MenuBarSectionName::hidden) setSections({}, {item});
        else setSections({}, {}, {item});
    }

    test::CaptureServiceDouble captureService;
};

// A refresh of the section, by the live refresh or another recapture, 10 ms before: the capture waits out the
// rest of the section's spacing, holding the capture semaphore, and stamps the section when it starts.
TEST_F(RecaptureSectionTest, ACaptureSoonAfterTheSectionsLastRefreshWaitsOutItsSpacing) {
    struct Case {
        MenuBarSectionName section;
        Duration wait;
    };
    const MenuBarItem item = addBarItem("Blinker");
    // With the stamp at start - 10 ms, a wait of 990 ms puts the always-hidden capture 1000 ms
    // after the previous refresh.
    for (const Case& test : {Case{MenuBarSectionName::hidden, MenuBarItemImageCache::kHiddenRefreshSpacing - 10ms},
                             Case{MenuBarSectionName::alwaysHidden, 990ms}}) {
        SCOPED_TRACE(std::string(logString(test.section)));
        placeAlone(item, test.section);
        auto& stamp = test.section == MenuBarSectionName::hidden ? cache.lastHiddenRefreshAt
                                                                 : cache.lastAlwaysHiddenRefreshAt;
        const ContinuousInstant start = ContinuousClock::now();
        stamp.set(start - 10ms);
        // The double still holds the request of the earlier pass, so the check below compares
        // against this count instead of expecting a single request.
        const std::size_t batchesBefore = captureService.captureRequests().size();

        await(cache.recaptureSection(test.section, builtIn));

        ASSERT_TRUE(stamp.get());
        EXPECT_GE(*stamp.get() - start, test.wait);
        EXPECT_LT(*stamp.get() - start, test.wait + 2ms);
        EXPECT_EQ(captureService.captureRequests().size(), batchesBefore + 1);
        EXPECT_TRUE(cache.imagesByDisplay[builtIn].contains(item.tag));
    }
}

TEST_F(RecaptureSectionTest, ADisplayNoLongerConnectedGivesWayToTheActiveMenuBarDisplay) {
    const MenuBarItem item = addBarItem("Wanderer");
    placeAlone(item, MenuBarSectionName::hidden);
    // Takes the lines logged while setting up, so the check below looks at the recapture alone.
    cacheLines.sinceLastLook();

    await(cache.recaptureSection(MenuBarSectionName::hidden, builtIn + 100));

    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains("NOTICE recaptureSection: section=hidden section displayID=" + std::to_string(builtIn) +
                         " items=1"));
    EXPECT_TRUE(cache.imagesByDisplay[builtIn].contains(item.tag));
}

TEST_F(RecaptureSectionTest, ASectionWithoutItemsAsksTheServiceForNothing) {
    setSections({}, {});
    await(cache.recaptureSection(MenuBarSectionName::hidden, builtIn));
    EXPECT_THAT(captureService.captureRequests(), IsEmpty());
    // The stamp stays unset as well: nothing was captured from which a later recapture would have
    // to keep its distance.
    EXPECT_FALSE(cache.lastHiddenRefreshAt.get());
}

}  // namespace
}  // namespace vell
