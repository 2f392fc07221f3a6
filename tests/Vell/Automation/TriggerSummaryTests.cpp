/*
 * Checks which trigger MenuBarItemTriggersManager::triggerSummary picks for a menu bar item and
 * what the summary holds. The fixture joins a manager to the simulated Mac and to a double of the
 * move host, and the test sets a list of triggers and asks by item identifier.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/TriggerMoveHostDouble.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using namespace std::chrono_literals;

class PlacingTriggerSummaryTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    // The last argument turns persistence off, so the manager neither reads nor writes a stored
    // list.
    MenuBarItemTriggersManager manager{SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false};
    std::shared_ptr<TriggerMoveHostDouble> host = std::make_shared<TriggerMoveHostDouble>();

    PlacingTriggerSummaryTest() {
        // summaryTrigger uses an AppRunning condition, which belongs to this feature.
        manager.featureFlags().setEnabled(true, TriggerFeature::appRunning);
        manager.setMoveHost(host);
        host->setItems({"wifi", "clock"});
    }
    // Every list change schedules an evaluation: it runs out before the loop ends.
    ~PlacingTriggerSummaryTest() override { time.advance(1h); }

    static MenuBarItemTrigger summaryTrigger(const std::string& name, const std::string& target, bool enabled) {
        return {.id = UUID::random(),
                .name = name,
                .isEnabled = enabled,
                .itemIdentifier = "com.x:" + target,
                .itemDisplayName = "Wi-Fi",
                .condition = {conditions::AppRunning{"com.apple.Safari"}}};
    }
};

TEST_F(PlacingTriggerSummaryTest, TheFirstEnabledTriggerPlacingTheItemIsSummarisedWithItsConditionsAsText) {
    // "Off" comes first but is disabled, and "Later" is enabled but stands behind " At work ", so
    // the entry at index 1 is chosen.
    manager.setTriggers({summaryTrigger("Off", "wifi", false), summaryTrigger(" At work ", "wifi", true),
                         summaryTrigger("Later", "wifi", true)});
    const auto summary = manager.triggerSummary("com.x:wifi");
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->name, " At work ") << "the name as stored; the label is the view's";
    EXPECT_EQ(summary->itemDisplayName, "Wi-Fi");
    // The expected text is built by the same trigger from the same workspace, calendar and clock,
    // so the test holds in whatever locale it runs.
    EXPECT_EQ(summary->conditionSummary, manager.triggers().get()[1].conditionSummary(
                                             {.workspace = platform.workspace(),
                                              .calendar = UserCalendar::current(),
                                              .now = WallClock::now()}));
    EXPECT_FALSE(summary->conditionSummary.empty());
    EXPECT_EQ(manager.triggerSummary("com.x:clock"), std::nullopt);
    // An empty identifier matches no trigger, just like an item that none places.
    EXPECT_EQ(manager.triggerSummary(""), std::nullopt);
}

}  // namespace
}  // namespace vell::test
