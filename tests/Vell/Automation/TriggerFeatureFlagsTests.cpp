/*
 * Checks how the feature flags are loaded, stored and announced. The manager reads the defaults
 * when it is built, and a change goes to the store first, then to the change handlers, then to the
 * observers of the set. The fixture's recorders write these calls into one list of events, so a
 * test can compare their order as well as their content. The menu option and the bindings for
 * settings switches are checked against the same store.
 */
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vell {
namespace {

// The manager lives on the main actor.
class TriggerFeatureFlagsTest : public test::VirtualTimeFixture {
protected:
    // What happened, in order: the handlers' names with what was stored when each ran, and "observers".
    std::vector<std::string> events;

    // Reads the store when the handler runs, not when it is added, so "first stored 1 enabled 1"
    // shows that both the store and the set had changed by then. The callback refers to the
    // manager, which must outlive the subscription.
    Subscription recordHandler(TriggerFeatureFlagsManager& flags, std::string name) {
        return flags.addChangeHandler([this, &flags, name] {
            const auto stored = defaults().arrayValue("TriggerFeatureFlags");
            events.push_back(name + (stored ? " stored " + std::to_string(stored->size()) : " unstored") +
                             " enabled " + std::to_string(flags.enabledRawValues().size()));
        });
    }
    // Notes the size of the set that is sent. It shares the list of events with the handlers,
    // which is what makes their order visible.
    Subscription recordObservers(const TriggerFeatureFlagsManager& flags) {
        return flags.enabledRawValuesChanges().sink([this](const std::set<std::string>& rawValues) {
            events.push_back("observers " + std::to_string(rawValues.size()));
        });
    }

    UserDefaults& defaults() const { return standardDefaults.defaults(); }

    test::FreshStandardDefaults standardDefaults;
};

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
        // The rows share one store, so what the previous row stored must go before this one is set
        // up.
        standardDefaults.empty();
        if (testCase.flags) defaults().set("TriggerFeatureFlags", *testCase.flags);
        if (testCase.showsAllOff) defaults().set("ShowTriggerFeatureFlagsAllOffMenuItem", *testCase.showsAllOff);
        // Built after the values are stored, because loading happens at construction.
        const TriggerFeatureFlagsManager flags(defaults());
        EXPECT_EQ(flags.enabledRawValues(), testCase.enabled);
        EXPECT_EQ(flags.showsAllOffInMenuBarMenu().get(), testCase.shows);
        // Compares the raw value, so an absent entry must stay absent and an unusable one must
        // stay as it was.
        EXPECT_EQ(defaults().value("TriggerFeatureFlags"), testCase.flags) << "loading writes nothing back";
    }
}

// A stored text that names no feature switches nothing on, and stays with the set when it is written back.
TEST_F(TriggerFeatureFlagsTest, OnlyTheStoredRawTextSwitchesAFeatureOn) {
    defaults().set("TriggerFeatureFlags",
                   PlistValue(PlistArray{PlistValue(std::string("energyMode")), PlistValue(std::string("vpn"))}));
    TriggerFeatureFlagsManager flags(defaults());
    EXPECT_FALSE(flags.isEnabled(TriggerFeature::energyMode));
    EXPECT_TRUE(flags.isEnabled(TriggerFeature::vpn));

    flags.setEnabled(true, TriggerFeature::energyMode);
    EXPECT_TRUE(flags.isEnabled(TriggerFeature::energyMode));
    EXPECT_EQ(defaults().arrayValue("TriggerFeatureFlags"),
              (PlistArray{PlistValue(std::string("energyMode")), PlistValue(std::string("lowPowerMode")),
                          PlistValue(std::string("vpn"))}));
}

// Every change is stored and handed to every handler, even one that changes nothing; observers hear after the
// handlers, of an assignment only when the set differs.
TEST_F(TriggerFeatureFlagsTest, EveryChangeIsStoredAndToldToTheHandlersBeforeTheObservers) {
    TriggerFeatureFlagsManager flags(defaults());
    const Subscription first = recordHandler(flags, "first");
    const Subscription second = recordHandler(flags, "second");
    const Subscription observers = recordObservers(flags);

    // The rows build on one another: switching off display leaves the two features assigned in the
    // row before, hence "stored 2". Moving a row changes what the later ones expect.
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> events;
    } cases[] = {
        {"switching one on", [&] { flags.setEnabled(true, TriggerFeature::scriptResult); },
         {"first stored 1 enabled 1", "second stored 1 enabled 1", "observers 1"}},
        {"switching it on again", [&] { flags.setEnabled(true, TriggerFeature::scriptResult); },
         {"first stored 1 enabled 1", "second stored 1 enabled 1", "observers 1"}},
        {"assigning an equal set", [&] { flags.setEnabledRawValues({"scriptResult"}); },
         {"first stored 1 enabled 1", "second stored 1 enabled 1"}},
        {"assigning another set", [&] { flags.setEnabledRawValues({"vpn", "network"}); },
         {"first stored 2 enabled 2", "second stored 2 enabled 2", "observers 2"}},
        {"switching one off that is off", [&] { flags.setEnabled(false, TriggerFeature::display); },
         {"first stored 2 enabled 2", "second stored 2 enabled 2", "observers 2"}},
        {"all off", [&] { flags.disableAll(); },
         {"first stored 0 enabled 0", "second stored 0 enabled 0", "observers 0"}},
        {"all off again", [&] { flags.disableAll(); },
         {"first stored 0 enabled 0", "second stored 0 enabled 0", "observers 0"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Removes the stored list but not the manager's own set. A handler that then finds a list
        // proves that this very change wrote it, even when the set did not change.
        defaults().remove("TriggerFeatureFlags");
        events.clear();
        testCase.change();
        EXPECT_EQ(events, testCase.events);
    }
}

// A handler is told for as long as its subscription lives; the others go on being told.
TEST_F(TriggerFeatureFlagsTest, AHandlerIsToldUntilItsSubscriptionEnds) {
    TriggerFeatureFlagsManager flags(defaults());
    std::optional<Subscription> first = recordHandler(flags, "first");
    const Subscription second = recordHandler(flags, "second");
    flags.disableAll();
    first.reset();
    flags.disableAll();
    EXPECT_EQ(events, (std::vector<std::string>{"first stored 0 enabled 0", "second stored 0 enabled 0",
                                                "second stored 0 enabled 0"}));
}

// A handler added while the handlers are told is told from the next change on.
TEST_F(TriggerFeatureFlagsTest, AHandlerAddedByAHandlerWaitsForTheNextChange) {
    TriggerFeatureFlagsManager flags(defaults());
    std::optional<Subscription> added;
    const Subscription adding = flags.addChangeHandler([&] {
        events.push_back("adding");
        // The check keeps the second round from adding another handler and replacing the
        // subscription that is being tested.
        if (!added) added = flags.addChangeHandler([&] { events.push_back("added"); });
    });
    flags.disableAll();
    EXPECT_EQ(events, (std::vector<std::string>{"adding"}));
    flags.disableAll();
    EXPECT_EQ(events, (std::vector<std::string>{"adding", "adding", "added"}));
}

// Switching everything off leaves an empty list in the store, which differs from an entry that is
// missing, and touches neither the stored menu option nor its current value.
TEST_F(TriggerFeatureFlagsTest, AllOffWithNoHandlerStoresAnEmptyListAndKeepsTheMenuOption) {
    TriggerFeatureFlagsManager flags(defaults());
    flags.setShowsAllOffInMenuBarMenu(true);
    flags.setEnabledRawValues({"bluetooth", "schedule"});
    EXPECT_EQ(defaults().arrayValue("TriggerFeatureFlags")->size(), 2u);
    // Subscribed after the two features are set, so the list of events holds nothing but the
    // effect of disableAll.
    const Subscription observers = recordObservers(flags);

    flags.disableAll();

    EXPECT_TRUE(flags.enabledRawValues().empty());
    EXPECT_EQ(events, (std::vector<std::string>{"observers 0"}));
    EXPECT_EQ(defaults().arrayValue("TriggerFeatureFlags"), PlistArray{}) << "written, not removed";
    EXPECT_TRUE(flags.showsAllOffInMenuBarMenu().get());
    EXPECT_EQ(defaults().boolValue("ShowTriggerFeatureFlagsAllOffMenuItem"), true);
}

// The menu option is written at every assignment and told only when it changes; it tells no change handler.
TEST_F(TriggerFeatureFlagsTest, TheMenuOptionIsWrittenEveryTimeAndToldOnChange) {
    TriggerFeatureFlagsManager flags(defaults());
    const Subscription handler = recordHandler(flags, "handler");
    std::vector<bool> told;
    const Subscription observer = flags.showsAllOffInMenuBarMenu().observe([&](bool shows) { told.push_back(shows); });

    flags.setShowsAllOffInMenuBarMenu(false);
    EXPECT_EQ(defaults().boolValue("ShowTriggerFeatureFlagsAllOffMenuItem"), false);
    flags.setShowsAllOffInMenuBarMenu(true);
    EXPECT_EQ(told, std::vector<bool>{true});
    EXPECT_TRUE(events.empty());
}

// A settings switch's binding reads and switches its feature while the manager lives, and does nothing after.
TEST_F(TriggerFeatureFlagsTest, ABindingFollowsItsFeatureWhileTheManagerLives) {
    auto flags = std::make_unique<TriggerFeatureFlagsManager>(defaults());
    const ViewBinding<bool> location = flags->binding(TriggerFeature::location);
    EXPECT_FALSE(location.get());
    location.set(true);
    EXPECT_TRUE(flags->isEnabled(TriggerFeature::location));
    EXPECT_TRUE(location.get());
    flags->setEnabled(false, TriggerFeature::location);
    EXPECT_FALSE(location.get());
    // Leaves the feature on in the store before the manager goes. The binding then reads false
    // although "location" is stored, and the later attempt to switch it off would show as a
    // changed list.
    location.set(true);

    flags.reset();
    EXPECT_FALSE(location.get());
    location.set(false);
    EXPECT_EQ(defaults().arrayValue("TriggerFeatureFlags"), (PlistArray{PlistValue(std::string("location"))}))
        << "a write after the manager is gone stores nothing";
}

}  // namespace
}  // namespace vell
