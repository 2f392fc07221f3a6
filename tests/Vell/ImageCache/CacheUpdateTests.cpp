/*
 * Follows a refill of the image cache from the request to the merged result. updateCache first
 * asks whether the cache has started, whether anybody needs pictures and whether a recent move or
 * a layout reset stands in the way; forceUpdateCache passes over the questions of need and
 * movement. The refill then runs under a semaphore with one permit, picks a display, captures
 * section by section and applies the result, unless it is cancelled on the way. Most outcomes are
 * read from log lines, so the tests empty the log before the step they judge.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Vell/Settings/AppSettings/AppSettings.h"

#include <fmt/format.h>

#include <functional>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Refills go through the sections in this order, which is why a cancelled one names the visible
// section first.
const std::vector<MenuBarSectionName> kAllSections = {MenuBarSectionName::visible, MenuBarSectionName::hidden,
                                                      MenuBarSectionName::alwaysHidden};

// The item manager's moves as they are, with a layout reset under way while `resetting` says so.
class ResettingMoves final : public ItemMoveActivity {
public:
    // Keeps only a reference, so the wrapped object must outlive this one. Questions about recent
    // moves still reach it, which lets a test set the last move on the real item manager.
    explicit ResettingMoves(const ItemMoveActivity& moves) : moves_(moves) {}
    bool hasRecentMoveOperation(Duration duration) const override { return moves_.hasRecentMoveOperation(duration); }
    bool isLayoutResetUnderWay() const override { return resetting; }

    bool resetting = false;

private:
    const ItemMoveActivity& moves_;
};

class CacheUpdateTest : public test::ImageCacheTest {
protected:
    CacheUpdateTest() { setUpCache(); }

    // An open search counts as a need for pictures, which gets a refill that is not in the
    // background past the needs gate.
    void showSearch() { managers->navigationState().isSearchPresented.set(true); }
    void update(bool skip = false, bool background = false) {
        cacheLines.sinceLastLook();
        await(cache.updateCache(kAllSections, skip, background));
    }
    // Reading uses up the log, so a second call after the same update would answer false.
    bool proceeded() {
        const auto lines = cacheLines.sinceLastLook();
        return std::ranges::any_of(lines, [](const std::string& line) {
            return line.find("updateCache: proceeding") != std::string::npos;
        });
    }
    // Counts the free permits: 1 when no refill holds the semaphore, 0 while one does.
    std::int64_t permits() { return await(cache.captureSemaphore.value()); }
};

TEST_F(CacheUpdateTest, BeforeItsStartNothingIsUpdated) {
    // This cache is never started. The checked update stops at its first question, while the
    // forced one gets as far as the refill itself and has to return the permit it took.
    MenuBarItemImageCache unset(imageCacheDependencies(), &screenCapture);
    await(unset.updateCache(kAllSections));
    await(unset.forceUpdateCache(kAllSections, std::nullopt));
    EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("DEBUG updateCache: appState is nil, skipping",
                                                        "ERROR updateCacheWithoutChecks: appState is nil, aborting"));
    EXPECT_EQ(await(unset.captureSemaphore.value()), 1) << "the semaphore is given back";
}

TEST_F(CacheUpdateTest, TheNeedsGateLetsOnlyNeededOrBackgroundRefillsThrough) {
    struct Case {
        const char* name;
        std::function<void(test::ItemManagerAssembly&)> arrange;
        bool background;
        bool proceeds;
    };
    // The two hotkey cases differ only in whether the list is expanded, so that flag alone decides
    // between them. The last one shows that a background refill proceeds even when application
    // icons are chosen.
    const std::vector<Case> cases = {
        {"nobody needs pictures", [](test::ItemManagerAssembly&) {}, false, false},
        {"the collapsed hotkey list of the frontmost settings window",
         [](test::ItemManagerAssembly& state) {
             state.navigationState().isAppFrontmost.set(true);
             state.navigationState().isSettingsPresented.set(true);
             state.navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::hotkeys);
         },
         false, false},
        {"the expanded hotkey list of the frontmost settings window",
         [this](test::ItemManagerAssembly& state) {
             state.navigationState().isAppFrontmost.set(true);
             state.navigationState().isSettingsPresented.set(true);
             state.navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::hotkeys);
             cache.setItemHotkeyListExpanded(true);
         },
         false, true},
        {"in the background with application icons chosen",
         [](test::ItemManagerAssembly& state) { state.settings().advanced().alwaysUseAppIconForMenuBarItems.set(true); }, true, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.arrange(*managers);
        update(false, testCase.background);
        EXPECT_EQ(proceeded(), testCase.proceeds);
        // The cases share one set of managers, so what they switched on is switched off again;
        // otherwise a later case could proceed for an earlier one's reason.
        managers->navigationState().isAppFrontmost.set(false);
        managers->navigationState().isSettingsPresented.set(false);
        cache.setItemHotkeyListExpanded(false);
        managers->settings().advanced().alwaysUseAppIconForMenuBarItems.set(false);
    }
}

TEST_F(CacheUpdateTest, AMoveNotMoreThanASecondAgoOrALayoutResetHoldsTheRefillBackUnlessSkipped) {
    showSearch();
    MenuBarItemManager& items = managers->itemManager();
    // A cache of the application's own but for the moves it sees.
    ResettingMoves moves(items);
    const MenuBarItemImageCache::Dependencies given = imageCacheDependencies();
    // Takes every dependency from the fixture except the moves. `moves` is declared first and
    // therefore outlives this cache.
    MenuBarItemImageCache refilled({.navigation = given.navigation,
                                    .advanced = given.advanced,
                                    .screenRecording = given.screenRecording,
                                    .captureService = given.captureService,
                                    .items = given.items,
                                    .moves = moves,
                                    .menuBar = given.menuBar,
                                    .screens = given.screens,
                                    .bridging = given.bridging,
                                    .workspace = given.workspace,
                                    .host = given.host},
                                   &screenCapture);
    // Without the start each refill would end at the check for a missing appState and never reach
    // the move and reset checks.
    refilled.start();
    settle();
    struct Case {
        const char* name;
        std::optional<Duration> sinceMove;
        bool resetting;
        bool skip;
        std::optional<std::string> skipLine;
    };
    // The limit of a second is inclusive: a move exactly 1s ago holds the refill back, one 1001ms
    // ago does not. With skip set, neither a move of this moment nor a running reset does.
    const std::vector<Case> cases = {
        {"no move", std::nullopt, false, false, std::nullopt},
        {"a move exactly a second ago", 1s, false, false, "DEBUG Skipping item image cache due to recent item movement"},
        {"a move a second and a millisecond ago", 1001ms, false, false, std::nullopt},
        {"a layout reset", std::nullopt, true, false, "DEBUG Skipping item image cache because layout reset is in progress"},
        {"a fresh move, skipped", 0s, false, true, std::nullopt},
        {"a layout reset, skipped", std::nullopt, true, true, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The move is placed relative to the current time of the clock, and std::nullopt wipes out
        // the move of the case before.
        items.moves().setLastMoveForTesting(testCase.sinceMove
                                                ? std::optional(ContinuousClock::now() - *testCase.sinceMove)
                                                : std::nullopt);
        moves.resetting = testCase.resetting;
        cacheLines.sinceLastLook();
        auto handle = startTask(loop, refilled.updateCache(kAllSections, testCase.skip));
        settle();
        const auto lines = cacheLines.sinceLastLook();
        if (testCase.skipLine) {
            // The reason must be the only line, which shows that the refill stopped there and did
            // not go on to capture.
            EXPECT_THAT(lines, ElementsAre(*testCase.skipLine));
        } else {
            EXPECT_THAT(lines, Contains(HasSubstr("updateCache: proceeding")));
        }
        time.advance(1s);
        settle();
    }
}

TEST_F(CacheUpdateTest, TheRefillSaysWhereItCapturesAndWhichSections) {
    // Runs in the background, so it gets past the needs gate although nothing on screen asks for
    // pictures.
    update(false, true);
    const std::string notice = fmt::format(
        "NOTICE updateCacheWithoutChecks: displayID={} backingScaleFactor=2.0 hasNotch=true menuBarHeight=37.0 "
        "sections=[\"visible section\", \"hidden section\", \"always-hidden section\"]",
        builtIn);
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("DEBUG updateCache: proceeding with cache update for 3 sections (zelBar=false, search=false, "
                            "background=true)",
                            notice));
}

TEST_F(CacheUpdateTest, ARequestedDisplayThatIsNotConnectedIsReplacedWithOneWarning) {
    // With no sections there is nothing to capture, so the test is about the choice of display:
    // the unknown ID gives way to the display with the active menu bar.
    await(cache.forceUpdateCache({}, 4242));
    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains(fmt::format("ERROR updateCacheWithoutChecks: cached displayID 4242 is not connected; using "
                                     "displayID {}",
                                     bridging.getActiveMenuBarDisplayID())));
}

TEST_F(CacheUpdateTest, EachSectionWithItemsIsCapturedAndMergedAndTheRestApplied) {
    const MenuBarItem visible = addBarItem("visible");
    MenuBarItem hidden = addBarItem("hidden");
    // The status item is removed but `hidden` stays listed in its section below. Its capture
    // therefore yields nothing, which must be logged without stopping the visible section from
    // being merged.
    world.removeStatusItem(world.statusItemWithWindow(hidden.windowID)->id);
    settle();
    ItemCache sections;
    sections.displayID = builtIn;
    sections.storage[MenuBarSectionName::visible] = {visible};
    sections.storage[MenuBarSectionName::hidden] = {hidden};
    managers->itemManager().itemCache.set(std::move(sections));
    // This item is in no section and has no failure record, so applying the update must drop its
    // picture.
    cache.images.set({{tagOf("gone"), picture()}});

    await(cache.forceUpdateCache(kAllSections, std::nullopt));

    EXPECT_THAT(tagsOf(cache.images.get()), ElementsAre(visible.tag)) << "the gone item's picture is dropped";
    const auto lines = cacheLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG captureImages: no images captured for hidden section (off-screen or transient failure)"));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("always-hidden section (off-screen")))) << "a missing section is skipped";
    EXPECT_EQ(cache.lastCaptureDisplayID.get(), builtIn);
}

TEST_F(CacheUpdateTest, TheSemaphoreIsHeldForTheWholeRefillAndAQueuedRefillWaits) {
    // Takes the only permit, standing in for a refill that is under way.
    auto holding = cache.captureSemaphore.wait();
    auto held = startTask(loop, std::move(holding));
    settle();
    ASSERT_TRUE(held.isFinished());

    auto waiting = startTask(loop, cache.forceUpdateCache(kAllSections, std::nullopt));
    settle();
    EXPECT_FALSE(waiting.isFinished());
    // The queued refill must not write a line before it has the permit, so an empty log shows that
    // it is really waiting.
    EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty());

    // Gives back the permit taken above. The waiting refill takes it, finishes and returns it,
    // which leaves 1 in the end.
    auto signalling = startTask(loop, cache.captureSemaphore.signal());
    settle();
    EXPECT_TRUE(waiting.isFinished());
    EXPECT_THAT(cacheLines.sinceLastLook(), Contains(HasSubstr("NOTICE updateCacheWithoutChecks")));
    EXPECT_EQ(permits(), 1);
}

TEST_F(CacheUpdateTest, ACancelledRefillLeavesTheCacheAsItWas) {
    setSections({addBarItem("kept")});
    // An update that was applied would drop this picture, so an unchanged map proves that the
    // cancelled refill never got that far.
    cache.images.set({{tagOf("gone"), picture()}});
    const auto before = cache.images.get();
    struct Case {
        std::vector<MenuBarSectionName> sections;
        std::string line;
    };
    // Cancellation is looked for before each section and again before the result is applied. With
    // an empty list the first check is never reached, so the second one has to catch it.
    const std::vector<Case> cases = {
        {kAllSections, "DEBUG updateCacheWithoutChecks: cancelled before capturing visible section"},
        {{}, "DEBUG updateCacheWithoutChecks: cancelled before applying cache update"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.line);
        cacheLines.sinceLastLook();
        // Calls the inner step directly, without the semaphore, so that the cancellation meets the
        // refill itself and not the wait for a permit.
        auto handle = startTask(loop, cache.updateCacheWithoutChecks(testCase.sections, std::nullopt));
        handle.cancel();
        settle();
        EXPECT_TRUE(handle.isFinished());
        EXPECT_THAT(cacheLines.sinceLastLook(), Contains(testCase.line));
        EXPECT_EQ(cache.images.get(), before);
    }

    auto holding = cache.captureSemaphore.wait();
    auto held = startTask(loop, std::move(holding));
    settle();
    auto queued = startTask(loop, cache.forceUpdateCache(kAllSections, std::nullopt));
    settle();
    queued.cancel();
    settle();
    EXPECT_TRUE(queued.isFinished());
    // The test still holds the one permit. A refill that signalled after its cancelled wait would
    // raise the count to 1 and let two refills run together later.
    EXPECT_EQ(permits(), 0) << "the cancelled wait neither took nor gave back a permit";
    EXPECT_EQ(cache.images.get(), before);
}

// Nothing is granted here.
class CacheUpdateWithoutPermissionTest : public test::ImageCacheManagersTest {};

TEST_F(CacheUpdateWithoutPermissionTest, WithoutScreenRecordingNothingIsCaptured) {
    test::CategoryLogLines cacheLines{"MenuBarItemImageCache"};
    // Started, so that the missing permission is the reason for stopping and not a missing
    // appState. Even a forced refill has to respect it, and the single log line shows that nothing
    // came after.
    imageCache->start();
    auto refilling = startTask(loop, imageCache->forceUpdateCache(kAllSections, std::nullopt));
    settle();
    ASSERT_TRUE(refilling.isFinished());
    EXPECT_THAT(cacheLines.sinceLastLook(),
                ElementsAre("DEBUG updateCacheWithoutChecks: no screen recording permission, aborting"));
}

}  // namespace
}  // namespace vell
