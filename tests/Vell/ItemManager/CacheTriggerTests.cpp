/*
 * Checks what sets off a refresh of the item cache: applications starting and ending, group edits,
 * a three-second tick and the first reading, and also when the settings window has the images
 * updated. The first fixture runs the triggers inside a whole manager and judges them by log lines
 * and by the manager's state. The second builds the triggers alone, over coroutines that count the
 * passes and checks asked for. Time is simulated and moved by hand, so a wait can be tested just
 * before and exactly at its end.
 */
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/ItemGroups/MenuBarItemGroup.h"
#include "Vell/ItemManager/Cache/CachePass.h"
#include "Vell/ItemManager/Cache/CachePassMemory.h"
#include "Vell/ItemManager/Cache/CacheTriggers.h"
#include "Vell/ItemManager/Common/ItemSettling.h"
#include "Vell/ItemManager/StartupSettling.h"
#include "Vell/Items/MenuBarItemIconFallback.h"
#include "tests/Support/ItemGroupOf.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/ItemManager/ItemManagerAppFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class CacheTriggerTest : public ItemManagerAppTest {
protected:
    // Settles and empties the log last, so that a test sees only the lines its own events cause.
    CacheTriggerTest() {
        showOwnIconOnly();
        // The second bundle ID begins with the whole of the first, so a lookup by prefix could
        // bring in the wrong application when com.example.known starts.
        manager.layoutStore().knownItemIdentifiers().set({"com.example.known:Item", "com.example.knownother:Item"});
        installObservers();
        settle();
        logLines.sinceLastLook();
    }
    // A launch's recache keeps its waits after the manager has gone; they run out here.
    ~CacheTriggerTest() override {
        managers.reset();
        advance(std::chrono::seconds(6));
    }
    // Moving the clock makes waits run out, and settle() lets the work they release finish, so a
    // check right after this call sees the outcome.
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Can be called again during a test, as the images test does to meet a settings window that is
    // already open.
    void installObservers() {
        const auto started = manager.started();
        manager.cacheTriggers().installObservers(started->navigation, started->itemGroups);
    }
    long launchLines(const std::vector<std::string>& lines) const {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("DEBUG App launched"); });
    }
};

TEST_F(CacheTriggerTest, LaunchesWithinASecondAreHandledOnceForTheLastAndSettleOnlyForKnownItems) {
    launchApplication("com.example.first", "First");
    advance(std::chrono::milliseconds(400));
    launchApplication("com.example.known", "Known");
    // The second launch, at 400 ms, starts the one-second wait again, so it ends at 1400 ms and
    // not at 1000. The clock stands at 1399 ms here, and the next millisecond brings the single
    // line.
    advance(std::chrono::milliseconds(999));
    EXPECT_EQ(launchLines(logLines.sinceLastLook()), 0);
    advance(std::chrono::milliseconds(1));

    const auto lines = logLines.sinceLastLook();
    EXPECT_EQ(launchLines(lines), 1);
    EXPECT_THAT(lines, Contains("DEBUG App launched (com.example.known), refreshing cache for potential new items"));
    EXPECT_THAT(lines, Contains("DEBUG appLaunch: settling period started (max duration: 8.0 seconds)"));
    EXPECT_EQ(manager.startupSettling().expectedBundleIDs(), (std::set<std::string>{"com.example.known"}));

    // One bundle ID is wholly unknown, and the other is only the beginning of a known one. Neither
    // may start a settling period.
    for (const char* bundle : {"com.example.unknown", "com.example.kno"}) {
        launchApplication(bundle, "Other");
        advance(std::chrono::seconds(1));
        EXPECT_THAT(logLines.sinceLastLook(), Not(Contains(HasSubstr("appLaunch: settling period started")))) << bundle;
    }
}

TEST_F(CacheTriggerTest, AGroupChangeIsAppliedAQuarterSecondLater) {
    // An ungrouped item stands between the two members, so the apply has something to change: g2
    // moves up behind g1, and a ends up after the group.
    manager.layoutStore().savedSectionOrder().set(
        {{"hidden", {"com.example.g1:Item", "com.example.a:Item", "com.example.g2:Item"}}});
    MenuBarItemGroupSet groups;
    groups.groups.push_back(test::itemGroupOf({"com.example.g1:Item", "com.example.g2:Item"}));
    managers->itemGroupManager().groupSet.set(groups);
    advance(std::chrono::milliseconds(249));
    EXPECT_THAT(layoutApplies, IsEmpty());

    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(manager.layoutStore().savedSectionOrder().get().at("hidden"),
              (std::vector<std::string>{"com.example.g1:Item", "com.example.g2:Item", "com.example.a:Item"}));
    EXPECT_EQ(layoutApplies.size(), 1u);
}

// An apply that finds the order already grouped changes nothing, so the test scatters the order again after each
// apply to see the next one.
TEST_F(CacheTriggerTest, GroupEditsMadeWhileAnApplyWaitsComeTogetherAsOneMoreApply) {
    const auto scatter = [&] {
        manager.layoutStore().savedSectionOrder().set(
            {{"hidden", {"com.example.g1:Item", "com.example.a:Item", "com.example.g2:Item"}}});
    };
    scatter();
    const auto applies = [&] { return layoutApplies.size(); };
    // The edits come at 0, 40, 80, 120 and 160 ms, and the loop leaves the clock at 200. With 90
    // ms more it is 290, past the 250 counted from the first edit; a wait restarted by each edit
    // would last until 410.
    for (int edit = 0; edit < 5; ++edit) {
        MenuBarItemGroupSet groups;
        // The third identifier differs with each edit, so no set equals the one before it.
        groups.groups.push_back(
            test::itemGroupOf({"com.example.g1:Item", "com.example.g2:Item", "com.example.e" + std::to_string(edit)}));
        managers->itemGroupManager().groupSet.set(groups);
        advance(std::chrono::milliseconds(40));
    }
    advance(std::chrono::milliseconds(90));
    EXPECT_EQ(applies(), 1u) << "a quarter second after the first edit";
    scatter();
    advance(std::chrono::milliseconds(250));
    EXPECT_EQ(applies(), 2u) << "one more for the edits made meanwhile";
    scatter();
    advance(std::chrono::seconds(1));
    EXPECT_EQ(applies(), 2u) << "and no more";
}

TEST_F(CacheTriggerTest, TheCacheTickChecksEveryThreeSeconds) {
    launchApplication("com.example.late", "Late");
    advance(std::chrono::seconds(6));  // the launch's own recache is done by now
    // As if the last pass had found its dividers in the bar as it stands: no lookup failures to back off from.
    manager.cachePass().memory().cachedItemWindowIDs =
        bridging.getMenuBarWindowList(MenuBarWindowListOption::activeSpace | MenuBarWindowListOption::itemsOnly);
    manager.cachePipeline().controlItemLookupHealth().recordFound(true, std::nullopt);
    logLines.sinceLastLook();
    sim::StatusItemDescription description;
    description.autosaveName = "New";
    // The new item belongs to an application that is already running, so no launch or end
    // announces it and the tick has to notice the changed window list.
    world.createStatusItem(world.processWithBundleIdentifier("com.example.late")->pid, description);

    advance(std::chrono::seconds(3));
    EXPECT_THAT(logLines.sinceLastLook(), Contains(HasSubstr("cacheItemsIfNeeded: window IDs changed (")));
}

TEST_F(CacheTriggerTest, TheImagesAreUpdatedEachTimeTheSettingsWindowComesToShowTheLayoutPane) {
    AppNavigationState& navigation = managers->navigationState();
    // The image cache is not set up here, so each update it is asked for ends at once, saying so.
    CategoryLogLines imageCacheLines{"MenuBarItemImageCache"};
    std::size_t updates = 0;
    // Returns the running total, not the updates of one step: a number that repeats in the checks
    // below means that the step caused none.
    const auto step = [&](auto change) {
        change();
        settle();
        updates += std::ranges::count(imageCacheLines.sinceLastLook(), "DEBUG updateCache: appState is nil, skipping");
        return updates;
    };
    EXPECT_EQ(step([] {}), 0u) << "the window is closed";
    // Choosing the pane is not enough while the window is closed; the update comes when both
    // conditions hold.
    EXPECT_EQ(step([&] { navigation.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::menuBarLayout); }), 0u);
    EXPECT_EQ(step([&] { navigation.isSettingsPresented.set(true); }), 1u);
    EXPECT_EQ(step([&] { navigation.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::general); }), 1u);
    EXPECT_EQ(step([&] { navigation.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::menuBarLayout); }), 2u);
    EXPECT_EQ(step([&] { navigation.isSettingsPresented.set(false); }), 2u) << "closing updates nothing";

    // This opening causes the third update, whose line waits in the log until the next step counts
    // it. Installing the observers then adds the fourth.
    navigation.isSettingsPresented.set(true);
    settle();
    EXPECT_EQ(step([&] { installObservers(); }), 4u) << "a window already on the pane counts at once";
}

TEST_F(CacheTriggerTest, AnEndedApplicationsFallbackIconIsForgottenAndTheCacheChecked) {
    const sim::Pid ended = launchApplication("com.example.brief", "Brief");
    advance(std::chrono::seconds(1));
    // Asking while the application runs puts its icon in the fallback's memory. Without that, the
    // check after the end would not show that anything was forgotten.
    ASSERT_NE(MenuBarItemIconFallback::icon(platform.workspace(), ended), nullptr)
        << "the running application's icon is remembered";
    logLines.sinceLastLook();

    world.quit(ended);
    advance(std::chrono::seconds(1));

    EXPECT_EQ(MenuBarItemIconFallback::icon(platform.workspace(), ended), nullptr)
        << "looked up afresh, with the application gone";
    EXPECT_THAT(logLines.sinceLastLook(), Contains("DEBUG App terminated, refreshing cache"));
}

// The triggers alone, over stand-ins that count the passes asked for.
class CacheTriggersOverStandInsTest : public sim::test::SimulatedMacTest, private ItemSettling {
protected:
    // The callbacks capture the fixture, and the fixture itself stands in for the settling, so the
    // triggers must not outlive it. The tests hold them in local variables, which go first.
    std::unique_ptr<CacheTriggers> makeTriggers() {
        return std::make_unique<CacheTriggers>(CacheTriggers::Dependencies{
            .platform = platform,
            .log = DiagLog("MenuBarItemManager"),
            .itemCache = itemCache,
            .knownItemIdentifiers = knownItemIdentifiers,
            .settling = *this,
            .cacheItems = [this](CacheOptions) { return counted(passes); },
            .cacheItemsIfNeeded = [this] { return counted(checks); },
            .startFullPass = [] {},
            .applyGroupOrderToLiveSections = [] { return nothingToDo(); },
            .images = []() -> ItemImageUpdates* { return nullptr; },
        });
    }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }

    // Declared before the navigation state, which is built from these defaults: members are
    // initialised in the order of their declaration.
    FreshStandardDefaults standardDefaults;
    AppNavigationState navigation{standardDefaults.defaults()};
    Observable<MenuBarItemGroupSet> itemGroups{MenuBarItemGroupSet{}};
    ObservedProperty<ItemCache> itemCache{ItemCache{}};
    ObservedProperty<std::set<std::string>> knownItemIdentifiers{{}};
    // Full passes and the lighter checks are counted apart, so a test can tell which of the two a
    // trigger asked for.
    int passes = 0;
    int checks = 0;

private:
    static Task<void> nothingToDo() { co_return; }
    // The coroutine frame keeps the reference and not a copy of the number, so the argument has to
    // outlive the task, as the fixture's counters do.
    static Task<void> counted(int& count) {
        ++count;
        co_return;
    }
    void startSettling(std::string_view, const std::set<std::string>&, Duration) override {}
    void cancelStartupSettling(std::string_view) override {}
};

TEST_F(CacheTriggersOverStandInsTest, TheTickChecksEveryThreeSecondsAndStopsWhenTheTriggersGo) {
    auto triggers = makeTriggers();
    triggers->installObservers(navigation, itemGroups);
    advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(checks, 0);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(checks, 1);
    advance(std::chrono::seconds(3));
    EXPECT_EQ(checks, 2);

    triggers.reset();
    // Nine seconds would bring three more ticks if the timer had outlived its owner.
    advance(std::chrono::seconds(9));
    EXPECT_EQ(checks, 2) << "no tick once the triggers are gone";
    // The tick asks only for the check and leaves it to that to decide on a pass.
    EXPECT_EQ(passes, 0);
}

// A first reading that never finds the dividers gives up after ten fast passes 0.1 s apart, and its end is what a
// waiter for it sees; a second start replaces the first.
TEST_F(CacheTriggersOverStandInsTest, TheFirstReadingGivesUpAfterTenFastPassesAndItsEndCanBeAwaited) {
    auto triggers = makeTriggers();
    bool ended = false;
    // A lambda coroutine reaches its captures through the closure object, so this one is kept in a
    // named variable that lives longer than the tasks started from it.
    const auto awaitEnd = [&]() -> Task<void> {
        co_await triggers->initialReadingEnded();
        ended = true;
    };
    auto nothingStarted = startTask(loop, awaitEnd());
    settle();
    EXPECT_TRUE(ended) << "with no reading started, at once";

    ended = false;
    triggers->startInitialReading();
    auto waiting = startTask(loop, awaitEnd());
    settle();
    EXPECT_EQ(passes, 1);
    // The passes fall at 0, 100, 200, 300 and 400 ms, which makes five by 450. The tenth falls at
    // 900, so by 1000 the reading has given up.
    advance(std::chrono::milliseconds(450));
    EXPECT_EQ(passes, 5);
    EXPECT_FALSE(ended);
    advance(std::chrono::milliseconds(550));
    EXPECT_EQ(passes, 10);
    EXPECT_TRUE(ended);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(passes, 10) << "and no more";
}

// A wait asked for before the triggers go, whose task first runs after they are gone, waits for the reading it was
// asked about and touches nothing of theirs.
TEST_F(CacheTriggersOverStandInsTest, AWaitAskedForBeforeTheTriggersGoEndsWithTheReadingAfterThem) {
    auto triggers = makeTriggers();
    triggers->startInitialReading();
    bool ended = false;
    // The task is taken by value and so lives in this coroutine's own frame; nothing here refers
    // to the triggers.
    const auto awaitEnd = [&ended](Task<void> reading) -> Task<void> {
        co_await std::move(reading);
        ended = true;
    };
    auto waiting = startTask(loop, awaitEnd(triggers->initialReadingEnded()));
    // There is no settle() between asking for the wait and this reset, so the wait gets its first
    // turn on the loop only with the triggers gone.
    triggers.reset();
    // Two seconds is longer than the whole run of ten fast passes, so the wait has to be over by
    // then.
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace vell::test
