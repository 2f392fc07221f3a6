/*
 * Starts item managers over a simulated menu bar and checks, mainly through their log lines, what
 * start() does at once and what the passes after it do. The fixture builds the surroundings but
 * starts nothing, so a test can store defaults or install the dividers first. start() only
 * schedules the first reading; settle() and advance() then let its passes run on the test's clock.
 * Without dividers that reading tries again after a short wait, and once it finds them one full
 * pass follows. Tests about stored values make further managers on the same settings, because such
 * values must be in place before a manager starts.
 */
#include "Simulator/Service/Scenario.h"
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/ItemManager/CachePassSettling.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace vell::test {
namespace {

// The options of the full pass that ends the first reading, as its entry line names them.
const std::string kFullPass = "skipRecentMoveCheck=false, hasCurrentItemWindowIDs=false, resolveSourcePID=true";

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

// Matches the wait between two attempts of the first reading, so advancing by it once brings
// exactly one further attempt.
constexpr auto kFastInterval = std::chrono::milliseconds(100);

// The default MacBook, an item manager that has not been set up with its settings and what surrounds it in the
// application, and an item service that answers every item with its real owner.
class ItemManagerSetupTest : public EnumerationTest {
protected:
    // Hides the base fixture's settle() and needs a live `manager`. The constructor may call it
    // because all members are initialised before its body runs.
    void settle() { settleWithCachePasses(time, loop, manager); }
    ItemManagerSetupTest() {
        sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
        answerEveryItem();
        settle();  // the scenario's launches are announced before the manager listens
    }
    // No pass is left waiting for the service when the manager goes; a launch's recache keeps its waits after
    // that, and they run out here.
    ~ItemManagerSetupTest() override {
        settle();
        // `manager` refers into what is destroyed here, so from this point the base class's
        // settle() has to be used instead of this one's.
        managers.reset();
        time.advance(std::chrono::seconds(6));
        EnumerationTest::settle();
    }

    // The sections and their dividers in the menu bar.
    void installDividers() {
        managers->installDividers();
        settle();
    }
    void advance(Duration duration) {
        time.advance(duration);
        settle();
    }
    // Each call returns what was logged since the previous one, so a bare call discards everything
    // logged so far.
    std::vector<std::string> lines() { return logLines.sinceLastLook(); }
    static long countOf(const std::vector<std::string>& lines, const std::string& part) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    CategoryLogLines logLines{"MenuBarItemManager"};
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    // `managers` is built from references to these defaults and this notification centre, so they
    // have to be declared before it and outlive it.
    NotificationCenter notifications{loop};
    std::unique_ptr<ItemManagerAssembly> managers = std::make_unique<ItemManagerAssembly>(
        ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    MenuBarItemManager& manager = managers->itemManager();
};

// The five lines compared first are all that start() logs before returning, and the count of
// completed cycles is still 0. Settling then brings it to 2: the fast pass, which finds the
// dividers at the first attempt, and the full pass.
TEST_F(ItemManagerSetupTest, AFirstLaunchRunsEveryStepAndReturnsBeforeAnyPass) {
    installDividers();
    // Drops what installing the dividers logged, since the comparison below is with the complete
    // list of lines.
    lines();

    manager.start(managers->collaborators());

    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "DEBUG performSetup: starting MenuBarItemManager setup",
                           "DEBUG performSetup: loaded 0 known identifiers, 0 pinned hidden, 0 pinned always-hidden, "
                           "[] saved order entries",
                           "DEBUG performSetup: scheduling initial cacheItemsRegardless off the startup critical path",
                           "DEBUG performSetup: settling period started (max duration: 60.0 seconds)",
                           "DEBUG performSetup: MenuBarItemManager setup complete",
                       }));
    ASSERT_TRUE(manager.started());
    EXPECT_EQ(&manager.started()->input, &managers->hidEventManager());
    EXPECT_TRUE(manager.newLeftmostItemRelocator().isNextRelocationSuppressed());
    EXPECT_TRUE(manager.isInStartupSettling());
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 0);

    settle();
    const auto reading = lines();
    EXPECT_EQ(countOf(reading, "missing control items"), 0);
    EXPECT_EQ(countOf(reading, "succeeded on retry"), 0);
    EXPECT_EQ(countOf(reading, kFullPass), 1) << "exactly one full pass";
    EXPECT_THAT(reading, Contains(HasSubstr("DEBUG performSetup: initial cache complete, items in cache: visible=")));
    EXPECT_EQ(manager.cachePipeline().completedCacheCycles().get(), 2);
}

// A relocation is suppressed when no identifiers are known, as on a first launch. A stored list
// with one element that is not a string counts as no list: the string and the 3 load as empty, not
// as one identifier.
TEST_F(ItemManagerSetupTest, KnownIdentifiersDecideWhetherTheNextLeftmostRelocationIsSuppressed) {
    struct Case {
        PlistValue stored;
        // Also the expected emptiness of the loaded identifiers, as the two go together.
        bool suppressed;
    };
    const std::vector<Case> cases = {
        {PlistArray{std::string("com.example.a:Item"), std::int64_t(3)}, true},
        {PlistArray{std::string("com.example.a:Item")}, false},
    };
    for (const auto& c : cases) {
        defaults.set("MenuBarItemManager.knownItemIdentifiers", c.stored);
        MenuBarItemManager fresh(managers->itemManagerDependencies(defaults));
        // Nothing is settled before the checks, so both answers must already hold when start()
        // returns.
        fresh.start(managers->collaborators());
        EXPECT_EQ(fresh.newLeftmostItemRelocator().isNextRelocationSuppressed(), c.suppressed);
        EXPECT_EQ(fresh.layoutStore().knownItemIdentifiers().get().empty(), c.suppressed);
    }
}

// A layout reset switches the always-hidden section off and on; a process that ended in between left a note.
TEST_F(ItemManagerSetupTest, AnAlwaysHiddenSectionLeftOffByAResetIsSwitchedBackOn) {
    // Without the note, a section that is off stays off, as it may simply be switched off. With
    // the note, start() switches it on. The note is gone after either start, so it cannot act on a
    // later one.
    AdvancedSettings& advanced = managers->settings().advanced();
    for (const bool noted : {false, true}) {
        advanced.enableAlwaysHiddenSection.set(false);
        if (noted) defaults.set("MenuBarItemManager.alwaysHiddenSectionSwitchPending", PlistValue(true));
        MenuBarItemManager fresh(managers->itemManagerDependencies(defaults));
        fresh.start(managers->collaborators());
        EXPECT_EQ(advanced.enableAlwaysHiddenSection.get(), noted);
        EXPECT_FALSE(defaults.value("MenuBarItemManager.alwaysHiddenSectionSwitchPending"));
    }
}

// Attempt 1 fails while settling and attempt 2 after the first interval. The dividers come next,
// so attempt 3 succeeds; the number in the success line counts attempts, not the two retries. The
// full pass runs once, after that success.
TEST_F(ItemManagerSetupTest, TheFirstReadingRetriesUntilTheDividersAppear) {
    manager.start(managers->collaborators());
    settle();
    advance(kFastInterval);
    installDividers();
    advance(kFastInterval);

    const auto reading = lines();
    EXPECT_THAT(reading, IsSupersetOf({
                             "DEBUG performSetup: fast initial cache missing control items on attempt 1, retrying shortly",
                             "DEBUG performSetup: fast initial cache missing control items on attempt 2, retrying shortly",
                             "DEBUG performSetup: fast initial cache succeeded on retry 3",
                         }));
    EXPECT_EQ(countOf(reading, "on attempt 3"), 0);
    EXPECT_EQ(countOf(reading, kFullPass), 1);
    EXPECT_TRUE(manager.itemCache.get().displayID);
}

// Attempt 1 runs in the first settle and nine intervals bring attempts 2 to 10. The tenth interval
// shows that no eleventh follows. The completion line is logged even so, with every count 0, so
// that line alone does not prove that the dividers were found.
TEST_F(ItemManagerSetupTest, TheFirstReadingGivesUpAfterTenPassesWithoutAFullPass) {
    manager.start(managers->collaborators());
    settle();
    for (int wait = 0; wait < 10; ++wait) advance(kFastInterval);

    const auto reading = lines();
    EXPECT_EQ(countOf(reading, "fast initial cache missing control items on attempt"), 10);
    EXPECT_THAT(reading, Contains("DEBUG performSetup: fast initial cache missing control items on attempt 10, "
                                  "retrying shortly"));
    EXPECT_THAT(reading, Contains("DEBUG performSetup: initial cache complete, items in cache: visible=0, hidden=0, "
                                  "alwaysHidden=0, managedItems=0"));
    EXPECT_EQ(countOf(reading, kFullPass), 0);
}

}  // namespace
}  // namespace vell::test
