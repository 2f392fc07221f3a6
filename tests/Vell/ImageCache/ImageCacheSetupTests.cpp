/*
 * Checks when the image cache starts work and when it gives it up: at set-up, on changes around
 * it, under memory pressure, and when it is cancelled or destroyed. Updates are counted by their
 * "updateCache: proceeding" log line. A typical test sets the cache up, advances virtual time past
 * the delay in which changes are gathered, drains the lines, makes one change, advances again and
 * looks. The tests at the end hold captures back, with the capture semaphore or with a kit that
 * keeps screenshots, so that the cache goes while work is certainly waiting.
 */
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include "Platform/ScreenCapture/ScreenCaptureKit.h"
#include "Vell/Foundation/ScreenCapture.h"
#include "Vell/Foundation/WindowCapture.h"
#include "Vell/Settings/AppSettings/AppSettings.h"

#include <functional>
#include <memory>
#include <mutex>

namespace vell {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// The coroutine's frame owns the identifier, so a caller may pass a temporary and let it go while
// the capture waits. The cache is touched only to make the call, which allows a test to destroy it
// during the wait.
Task<void> captureByIdentifier(MenuBarItemImageCache& cache, std::string identifier) {
    std::unordered_set<std::string> identifiers{std::move(identifier)};
    co_await cache.captureImagesByIdentifier(std::move(identifiers));
}

// Holds every screenshot until the test lets it go, so that a capture is sure to be waiting for its picture.
class HeldScreenshotKit final : public ScreenCaptureKit {
public:
    // Keeps a reference, so the wrapped kit has to outlive this one.
    explicit HeldScreenshotKit(ScreenCaptureKit& kit) : kit_(kit) {}

    // Content lists pass straight through: only the picture itself is to be late.
    void getShareableContent(ShareableContentOptions options, ContentCompletion completion) override {
        kit_.getShareableContent(options, std::move(completion));
    }
    void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                      ImageCompletion completion) override {
        // The request is put aside unanswered, so its caller stays suspended until `release()`.
        std::lock_guard lock(mutex_);
        held_.push_back({filter, configuration, std::move(completion)});
    }
    std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter, const StreamConfiguration& configuration,
                                              std::shared_ptr<StreamDelegate> delegate) override {
        return kit_.makeStream(filter, configuration, std::move(delegate));
    }
    bool preflightScreenCaptureAccess() override { return kit_.preflightScreenCaptureAccess(); }

    bool isHolding() const {
        std::lock_guard lock(mutex_);
        return !held_.empty();
    }
    // Passes the held screenshots on.
    void release() {
        // The requests are swapped out under the lock and passed on after it is let go, because a
        // completion that led back into `captureImage()` or `isHolding()` would otherwise lock the
        // same mutex twice. Screenshots asked for later are held again until the next call.
        std::vector<Screenshot> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (Screenshot& screenshot : held) {
            kit_.captureImage(screenshot.filter, screenshot.configuration, std::move(screenshot.completion));
        }
    }

private:
    // Holds the filter and the configuration by value, since the references given to
    // `captureImage()` need not outlast that call.
    struct Screenshot {
        ContentFilter filter;
        StreamConfiguration configuration;
        ImageCompletion completion;
    };

    ScreenCaptureKit& kit_;
    mutable std::mutex mutex_;
    std::vector<Screenshot> held_;
};

// Gives the tests two triggers, the search panel as a demand for pictures and the bar's average
// colour as a change that touches no item, and the exact lines to expect from them.
class ImageCacheSetupTest : public test::ImageCacheTest {
protected:
    // The update lines of the handler runs since the last look: how many updates started and how.
    std::vector<std::string> updatesStarted() {
        // Takes every line kept so far and returns only the starts of updates, so calling it and
        // ignoring the result serves to forget what came before.
        std::vector<std::string> started;
        for (const std::string& line : cacheLines.sinceLastLook()) {
            if (line.find("updateCache: proceeding") != std::string::npos) started.push_back(line);
        }
        return started;
    }
    void showSearch() { managers->navigationState().isSearchPresented.set(true); }
    void measureColour(double grey) {
        // A signal needs a colour unlike the last one, so callers wanting an update pass a new
        // grey.
        managers->menuBarManager()->averageColorInfo.set(MenuBarAverageColorInfo{CGColor{ColorSpace::deviceRGB, {grey, grey, grey, 1}}});
    }
    AdvancedSettings& advanced() { return managers->settings().advanced(); }

    // A shown search panel is foreground demand, so the update is not a background one, even with
    // the layout pane open.
    static constexpr char kSearchUpdate[] =
        "DEBUG updateCache: proceeding with cache update for 3 sections (zelBar=false, search=true, background=false)";
    // No panel asks for pictures here; the open pane alone leads to an update, marked as
    // background.
    static constexpr char kLayoutPaneUpdate[] =
        "DEBUG updateCache: proceeding with cache update for 3 sections (zelBar=false, search=false, background=true)";
};

// The test settles which tags the order holds at the start, not how they are arranged.
TEST_F(ImageCacheSetupTest, AccessOrderStartsAsTheTagsOfTheInitialPictures) {
    const MenuBarItemImageCache empty;
    EXPECT_TRUE(empty.images.get().empty());
    EXPECT_TRUE(empty.accessOrder.empty());

    const MenuBarItemImageCache filled(nullptr, {{tagOf("a"), picture()}, {tagOf("b"), picture()}, {tagOf("c"), picture()}});
    EXPECT_EQ(filled.images.get().size(), 3u);
    EXPECT_THAT(std::vector(filled.accessOrder.begin(), filled.accessOrder.end()),
                UnorderedElementsAre(tagOf("a"), tagOf("b"), tagOf("c")));
}

// Equality looks at the image object, not its pixels: each call of `picture()` draws a new image,
// so two results look alike and still differ.
TEST_F(ImageCacheSetupTest, CapturedImagesAreEqualByImageIdentityAndScale) {
    const CapturedImage first = picture();
    EXPECT_EQ(first, (CapturedImage{first.cgImage, 2}));
    EXPECT_NE(first, (CapturedImage{first.cgImage, 1}));
    EXPECT_NE(first, picture()) << "the same pixels in another image";
}

TEST_F(ImageCacheSetupTest, SetUpStartsAnUpdateOnlyWhenPicturesAreNeeded) {
    struct Case {
        const char* name;
        std::function<void(test::ItemManagerAssembly&)> arrange;
        std::vector<std::string> started;
    };
    // The settings window counts only when the application is frontmost and the layout pane is
    // chosen. Application icons make pictures needless even with the search panel open, while a
    // Zel bar without a section still starts an update, over 0 sections.
    const std::vector<Case> cases = {
        {"nobody shows pictures", [](test::ItemManagerAssembly&) {}, {}},
        {"the settings window in the background on the layout pane",
         [](test::ItemManagerAssembly& state) {
             state.navigationState().isSettingsPresented.set(true);
             state.navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::menuBarLayout);
         },
         {}},
        {"the frontmost settings window on the layout pane",
         [](test::ItemManagerAssembly& state) {
             state.navigationState().isAppFrontmost.set(true);
             state.navigationState().isSettingsPresented.set(true);
             state.navigationState().settingsNavigationIdentifier.set(SettingsNavigationIdentifier::menuBarLayout);
         },
         {"DEBUG updateCache: proceeding with cache update for 3 sections (zelBar=false, search=false, background=false)"}},
        {"the search panel with application icons chosen",
         [](test::ItemManagerAssembly& state) {
             state.settings().advanced().alwaysUseAppIconForMenuBarItems.set(true);
             state.navigationState().isSearchPresented.set(true);
         },
         {}},
        {"the Zel bar showing no section",
         [](test::ItemManagerAssembly& state) { state.navigationState().isZelBarPresented.set(true); },
         {"DEBUG updateCache: proceeding with cache update for 0 sections (zelBar=true, search=false, background=false)"}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets a new cache, arranged before its start so that it finds the state rather
        // than a change. The fixture's own cache stays unstarted and adds no lines.
        MenuBarItemImageCache fresh(imageCacheDependencies(), &screenCapture);
        testCase.arrange(*managers);
        cacheLines.sinceLastLook();
        fresh.start();
        // Far less than the 200 ms for which changes are gathered, so an update seen now comes
        // from the set-up itself.
        time.advance(1ms);
        settle();
        EXPECT_TRUE(fresh.isStarted());
        EXPECT_EQ(updatesStarted(), testCase.started);
        // The managers are shared by all cases, so the flags go back before the next one.
        managers->navigationState().isAppFrontmost.set(false);
        managers->navigationState().isSettingsPresented.set(false);
        managers->navigationState().isSearchPresented.set(false);
        managers->navigationState().isZelBarPresented.set(false);
        advanced().alwaysUseAppIconForMenuBarItems.set(false);
    }
}

// The icon setting comes first and stops every update. Otherwise a shown search panel gives the
// search update whether or not the pane is open, and the pane alone gives the background one.
TEST_F(ImageCacheSetupTest, TheChangeHandlerDecidesByThePaneTheIconSettingAndTheDemand) {
    struct Case {
        bool paneOpen;
        bool alwaysUseAppIcon;
        bool searchShown;
        std::vector<std::string> started;
    };
    const std::vector<Case> cases = {
        {false, false, false, {}},
        {false, false, true, {kSearchUpdate}},
        {false, true, true, {}},
        {true, true, true, {}},
        {true, false, false, {kLayoutPaneUpdate}},
        {true, false, true, {kSearchUpdate}},
    };
    setUpCache();
    double grey = 0.1;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "pane " << testCase.paneOpen << ", icons " << testCase.alwaysUseAppIcon
                                        << ", search " << testCase.searchShown);
        // These settings may start updates of their own; a second passes and the lines are
        // dropped, so only the colour change below is judged.
        cache.isSettingsPaneOpen.set(testCase.paneOpen);
        advanced().alwaysUseAppIconForMenuBarItems.set(testCase.alwaysUseAppIcon);
        managers->navigationState().isSearchPresented.set(testCase.searchShown);
        time.advance(1s);
        settle();
        updatesStarted();

        // Runs through about 0.2, 0.3 and on to 0.7, because an unchanged colour would not signal
        // at all.
        measureColour(grey += 0.1);
        time.advance(1s);
        settle();
        EXPECT_EQ(updatesStarted(), testCase.started);
    }
}

// The search panel is shown throughout, so every signal that reaches the handler meets a demand.
// Exactly one line is expected per change, even where a change has several effects, such as a new
// item that is launched, added and then put in a section.
TEST_F(ImageCacheSetupTest, EachKindOfChangeLeadsToOneUpdate) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"active Space", [this] { world.switchSpace(builtIn, world.addSpace(builtIn, sim::SpaceKind::ordinary)); }},
        {"screen parameters", [this] { world.attachDisplay(plainDisplay()); }},
        {"average colour", [this] { measureColour(0.5); }},
        {"item cache", [this] { setSections({addBarItem("moved")}); }},
    };
    showSearch();
    setUpCache();
    time.advance(1s);
    settle();
    updatesStarted();
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        time.advance(1s);
        settle();
        EXPECT_THAT(updatesStarted(), ElementsAre(kSearchUpdate));
    }
}

TEST_F(ImageCacheSetupTest, ABurstOfChangesLeadsToOneUpdateTwoHundredMillisecondsAfterTheLast) {
    showSearch();
    setUpCache();
    time.advance(1s);
    settle();
    updatesStarted();

    // With the first change at 0 ms and the second at 150 ms, nothing has started at 349 ms and
    // the update comes at 350 ms. A delay counted from the first change would have ended at 200
    // ms.
    measureColour(0.2);
    time.advance(150ms);
    settle();
    measureColour(0.3);
    time.advance(199ms);
    settle();
    EXPECT_THAT(updatesStarted(), IsEmpty());
    time.advance(1ms);
    settle();
    EXPECT_THAT(updatesStarted(), ElementsAre(kSearchUpdate));
}

TEST_F(ImageCacheSetupTest, TheColourAndItemCacheSignalOnlyOnRealChange) {
    const MenuBarItem item = addBarItem("steady");
    setSections({item});
    showSearch();
    setUpCache();
    time.advance(1s);
    settle();
    updatesStarted();
    // Lets a full second pass after each change, so its updates are counted before the next one is
    // made.
    const auto updatesAfter = [&](const std::function<void()>& change) {
        change();
        time.advance(1s);
        settle();
        return updatesStarted().size();
    };

    EXPECT_EQ(updatesAfter([&] { managers->menuBarManager()->averageColorInfo.set(std::nullopt); }), 0u)
        << "an absent colour that stays absent";
    // The steps build on each other: this sets the colour that the next line repeats, so their
    // order matters.
    EXPECT_EQ(updatesAfter([&] { measureColour(0.4); }), 1u) << "its first appearance";
    EXPECT_EQ(updatesAfter([&] { measureColour(0.4); }), 0u) << "the same colour";
    EXPECT_EQ(updatesAfter([&] { setSections({item}); }), 0u) << "an equal item cache";
    MenuBarItem moved = item;
    moved.bounds.origin.x += 1;
    EXPECT_EQ(updatesAfter([&] { setSections({moved}); }), 1u) << "one item moved by a point";
}

TEST_F(ImageCacheSetupTest, BothMemoryPressureLevelsHalveThePicturesAndKeepOnlyTheCaptureDisplay) {
    for (const char* level : {"warning", "critical"}) {
        // In the second round the cache has already been started. The single line expected below
        // holds only if a second `start()` adds no second handler.
        SCOPED_TRACE(level);
        setUpCache();
        // Five pictures are halved with the result rounded down: 5 / 2 = 2 stay and 3 go.
        cache.images.set({{tagOf("a"), picture()}, {tagOf("b"), picture()}, {tagOf("c"), picture()}, {tagOf("d"), picture()}, {tagOf("e"), picture()}});
        // Puts the order of use at c, a, e, b, d, so the three oldest, c, a and e, are dropped and
        // b and d remain.
        for (const char* name : {"c", "a", "e", "b", "d"}) cache.accessOrder.markUsed(tagOf(name));
        // Display 2 goes because the last capture was on display 1. Of display 1's two pictures
        // "a" goes with the main cache, which leaves only "d".
        cache.imagesByDisplay = {{1, {{tagOf("a"), picture()}, {tagOf("d"), picture()}}}, {2, {{tagOf("d"), picture()}}}};
        cache.lastCaptureDisplayID.set(1);
        cacheLines.sinceLastLook();

        world.raiseMemoryPressure(level);
        settle();

        EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("INFO Memory pressure: Cleared 3 items from cache"));
        std::vector<MenuBarItemTag> left;
        for (const auto& [tag, kept] : cache.images.get()) left.push_back(tag);
        EXPECT_THAT(left, UnorderedElementsAre(tagOf("b"), tagOf("d")));
        EXPECT_THAT(std::vector(cache.accessOrder.begin(), cache.accessOrder.end()), ElementsAre(tagOf("b"), tagOf("d")));
        ASSERT_EQ(cache.imagesByDisplay.size(), 1u);
        EXPECT_TRUE(cache.imagesByDisplay.contains(1));
        EXPECT_EQ(cache.imagesByDisplay.at(1).size(), 1u) << "only the pictures still cached";
    }
}

TEST_F(ImageCacheSetupTest, TheCaptureScreenIsThePreferredOneWhenConnected) {
    const DisplayID second = world.attachDisplay(plainDisplay());
    settle();
    // Asked after the second display is attached, since it is the answer expected without a usable
    // preference.
    const DisplayID active = bridging.getActiveMenuBarDisplayID();
    struct Case {
        std::optional<DisplayID> preferred;
        DisplayID chosen;
        bool fellBack;
    };
    // No preference and an unknown display both end at the active one, but only the unknown one,
    // 4242, is reported as a fallback.
    for (const Case& testCase : {Case{second, second, false}, Case{builtIn, builtIn, false},
                                 Case{std::nullopt, active, false}, Case{4242, active, true}}) {
        SCOPED_TRACE(testCase.preferred.value_or(0));
        const auto resolved = cache.resolveCaptureScreen(testCase.preferred);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->screen.displayID, testCase.chosen);
        EXPECT_EQ(resolved->fellBack, testCase.fellBack);
    }
}

TEST_F(ImageCacheSetupTest, OnlyARealChangeOfALiveRefreshSettingStopsTheRunningRefresh) {
    setUpCache();
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool stops;
    };
    // The first case sets the interval to the value it already has, which must not disturb the
    // refresh; the others change a value and must stop it.
    const std::vector<Case> cases = {
        {"the same interval", [&] { advanced().iconRefreshInterval.set(advanced().iconRefreshInterval.get()); }, false},
        {"another interval", [&] { advanced().iconRefreshInterval.set(2); }, true},
        {"attention surfacing", [&] { advanced().surfaceItemsSeekingAttention.set(!advanced().surfaceItemsSeekingAttention.get()); }, true},
        {"application icons", [&] { advanced().alwaysUseAppIconForMenuBarItems.set(!advanced().alwaysUseAppIconForMenuBarItems.get()); }, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.change);
        // A stopped refresh cannot serve twice, so each case starts its own.
        const auto stopped = startLiveRefresh();
        testCase.apply();
        settle();
        EXPECT_EQ(*stopped, testCase.stops);
        // Ends a refresh that the change left running, before the next case puts another in its
        // place. It comes after the check because cancelling raises the same flag.
        cache.liveRefreshTask.cancel();
        settle();
    }
}

TEST_F(ImageCacheSetupTest, ReleasingTheCacheCancelsItsUpdate) {
    showSearch();
    auto released = std::make_unique<MenuBarItemImageCache>(imageCacheDependencies(), &screenCapture);
    // Takes the capture permit and never gives it back, so the update started below queues for it
    // and is sure to be unfinished when the cache goes.
    auto holding = released->captureSemaphore.wait();
    auto held = startTask(loop, std::move(holding));
    settle();
    released->start();
    settle();
    ASSERT_FALSE(released->currentUpdateTask.isFinished()) << "the update waits for the capture semaphore";

    released.reset();
    settle();
    // Such a line would show the update going on after its cache was released.
    EXPECT_THAT(cacheLines.sinceLastLook(), Not(Contains(HasSubstr("updateCacheWithoutChecks: displayID"))));
}

// Each waits for the capture semaphore, whose permit never comes: the cache's going ends the work, and whoever
// waited for it goes on.
TEST_F(ImageCacheSetupTest, ReleasingTheCacheEndsTheWorkOthersWaitFor) {
    const MenuBarItem item = addBarItem("item");
    setSections({item});
    struct Case {
        const char* name;
        std::function<Task<void>(MenuBarItemImageCache&)> work;
    };
    // The lambdas only hand back the cache's task and are not coroutines themselves, so their
    // captures are not needed once the task is made.
    const std::vector<Case> cases = {
        {"a refill",
         [](MenuBarItemImageCache& released) {
             return released.forceUpdateCache({MenuBarSectionName::visible}, std::nullopt);
         }},
        {"a section's recapture",
         [this](MenuBarItemImageCache& released) { return released.recaptureSection(MenuBarSectionName::visible, builtIn); }},
        {"a capture by identifier",
         [&item](MenuBarItemImageCache& released) { return captureByIdentifier(released, item.tag.tagIdentifier()); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto released = std::make_unique<MenuBarItemImageCache>(imageCacheDependencies(), &screenCapture);
        released->start();
        auto held = startTask(loop, released->captureSemaphore.wait());
        settle();
        // The test must hold the permit before the work is started, or the work could take it and
        // run through instead of queuing.
        ASSERT_TRUE(held.isFinished());
        auto waiting = startTask(loop, testCase.work(*released));
        settle();
        ASSERT_FALSE(waiting.isFinished()) << "queued for the permit";

        released.reset();
        settle();
        // Whoever awaits the work is resumed rather than left suspended on a semaphore that no
        // longer exists.
        EXPECT_TRUE(waiting.isFinished());
    }
}

// A capture of the refill waits for its picture when the refill is cancelled or the cache goes: once the picture
// comes, the capture reads and logs nothing through the cache, the composite's and the single captures' alike.
TEST_F(ImageCacheSetupTest, ACaptureCancelledWhileItWaitsForItsPictureEndsWithoutIt) {
    setSections({addBarItem("item")});
    struct Case {
        const char* name;
        bool afterAMove;
        bool cacheGoes;
    };
    // A recent move makes the refill capture items singly instead of as one composite. Nothing
    // takes that mark back between cases, so the composite ones have to come first.
    const std::vector<Case> cases = {
        {"composite, refill cancelled", false, false},
        {"composite, cache gone", false, true},
        {"single, refill cancelled", true, false},
        {"single, cache gone", true, true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        if (testCase.afterAMove) managers->itemManager().moves().setLastMoveForTesting(ContinuousClock::now());
        // Each object here uses the ones above it and is destroyed before them, so the order of
        // these declarations matters.
        HeldScreenshotKit kit(platform.screenCapture());
        WindowCapture windowCapture(kit);
        ScreenCapture heldCapture(kit, bridging, platform.workspace(), windowCapture);
        auto capturing = std::make_unique<MenuBarItemImageCache>(imageCacheDependencies(), &heldCapture);
        capturing->start();
        auto refill = startTask(loop, capturing->forceUpdateCache({MenuBarSectionName::visible}, std::nullopt));
        // Once a screenshot is held, the refill is known to be suspended in its capture, which is
        // the moment to cancel it.
        ASSERT_TRUE(test::runUntil(loop, [&] { return kit.isHolding(); }));
        cacheLines.sinceLastLook();

        if (testCase.cacheGoes) {
            capturing.reset();
        } else {
            refill.cancel();
        }
        // The picture arrives only after the cancellation, so the capture resumes with a result
        // that must not be used.
        kit.release();
        ASSERT_TRUE(test::runUntil(loop, [&] { return refill.isFinished(); }));
        // The same single line is expected in all four cases; anything more would mean that the
        // resumed capture had carried on.
        EXPECT_THAT(cacheLines.sinceLastLook(),
                    ElementsAre("DEBUG updateCacheWithoutChecks: cancelled before applying cache update"));
    }
}

}  // namespace
}  // namespace vell
