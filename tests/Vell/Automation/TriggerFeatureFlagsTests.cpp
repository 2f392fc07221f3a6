#include "Vell/Automation/TriggerFeatureFlagsManager.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace vell {
namespace {

// The manager lives on the main actor.
class TriggerFeatureFlagsTest : public test::VirtualTimeFixture {};

// The enabled features are read from a list of texts, whole or not at all; the menu option from a Bool.
TEST_F(TriggerFeatureFlagsTest, ReadsWhatIsStoredWholeOrNotAtAll) {
    const struct {
        const char* what;
        std::optional<PlistValue> flags;
        std::optional<PlistValue> showsAllOff;
        std::set<std::string> enabled;
        bool shows;
    } cases[] = {
        {"nothing stored", std::nullopt, std::nullopt, {}, false},
        {"a list of texts", PlistValue(PlistArray{PlistValue(std::string("vpn")), PlistValue(std::string("network"))}),
         PlistValue(true), {"network", "vpn"}, true},
        {"a list with a number in it", PlistValue(PlistArray{PlistValue(std::string("vpn")), PlistValue(3)}),
         PlistValue(false), {}, false},
        {"no list", PlistValue(std::string("vpn")), PlistValue(std::string("yes")), {}, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        test::FreshStandardDefaults standardDefaults;
        UserDefaults& defaults = standardDefaults.defaults();
        if (testCase.flags) defaults.set("TriggerFeatureFlags", *testCase.flags);
        if (testCase.showsAllOff) defaults.set("ShowTriggerFeatureFlagsAllOffMenuItem", *testCase.showsAllOff);
        const TriggerFeatureFlagsManager flags(defaults);
        EXPECT_EQ(flags.enabledRawValues().get(), testCase.enabled);
        EXPECT_EQ(flags.showsAllOffInMenuBarMenu().get(), testCase.shows);
    }
}

TEST_F(TriggerFeatureFlagsTest, AllOffStoresAnEmptyListBeforeObserversHearAndKeepsTheMenuOption) {
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    TriggerFeatureFlagsManager flags(defaults);
    flags.setShowsAllOffInMenuBarMenu(true);
    flags.setEnabledRawValues({"bluetooth", "schedule"});
    EXPECT_EQ(defaults.arrayValue("TriggerFeatureFlags")->size(), 2u);

    std::optional<PlistArray> storedWhenTold;
    const Subscription subscription = flags.enabledRawValues().observe(
        [&](const std::set<std::string>&) { storedWhenTold = defaults.arrayValue("TriggerFeatureFlags"); });
    flags.disableAll();

    EXPECT_TRUE(flags.enabledRawValues().get().empty());
    EXPECT_EQ(storedWhenTold, PlistArray{});
    EXPECT_EQ(defaults.arrayValue("TriggerFeatureFlags"), PlistArray{}) << "written, not removed";
    EXPECT_TRUE(flags.showsAllOffInMenuBarMenu().get());
    EXPECT_EQ(defaults.boolValue("ShowTriggerFeatureFlagsAllOffMenuItem"), true);
}

}  // namespace
}  // namespace vell
