/*
 * Checks how one shared appearance and the per-Space overrides combine into the effective
 * configuration. The manager turns the active Space into a key, looks for an override under it and
 * falls back to the shared configuration. Edits go to whichever of the two is in force, and the
 * fixture records the key of each settings write so that the tests can check where an edit was
 * saved. The manager follows the simulated Mac's notifications only after configureCancellables,
 * so tests that switch Spaces call it first.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"

#include "Platform/Defaults/UserDefaults.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Two configurations that differ from the default and from each other.
MenuBarAppearanceConfigurationV2 flushAppearance() {
    // Flipping the value makes the result differ from the default whichever way the default is
    // set.
    auto configuration = Defaults::defaultAppearanceConfiguration();
    configuration.isInset = !configuration.isInset;
    return configuration;
}
MenuBarAppearanceConfigurationV2 flushStaticAppearance() {
    auto configuration = flushAppearance();
    // Built on the configuration above, so it differs from that one in isDynamic and from the
    // default in both members.
    configuration.isDynamic = !configuration.isDynamic;
    return configuration;
}

// The manager on a simulated MacBook in virtual time: the display's first Space (no UUID) is active, a second one
// with a UUID is there to switch to. Every write to the settings is recorded by key, in order.
class AppearanceSpacesTest : public sim::test::SimulatedMacTest {
protected:
    AppearanceSpacesTest() {
        // Observing starts after the members, the manager included, have been built, so anything
        // written while the manager is created is not recorded. One notification may carry several
        // changes, which are added in their order.
        recording = defaults.observe([this](const std::vector<DefaultsChange>& changes) {
            for (const auto& change : changes) written.push_back(change.key);
        });
    }

    // Reads the simulated display's current list, and gives an empty string for a Space that is
    // not on it as well as for one without a UUID.
    std::string uuidOf(SpaceID space) const {
        for (const auto& candidate : world.display(builtIn)->spaces) {
            if (candidate.id == space) return candidate.uuid;
        }
        return {};
    }
    // A first Space has no UUID to serve as a key, so the key is built from its display. A display
    // with the UUID ABC would give display:ABC#default.
    std::string firstSpaceKey() const { return "display:" + world.display(builtIn)->uuid + "#default"; }
    void switchTo(SpaceID space) {
        world.switchSpace(builtIn, space);
        settle();
    }

    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    test::CategoryLogLines lines{"MenuBarAppearanceManager"};
    SpaceID firstSpace = world.activeSpace();
    // Added before the manager below is created, without becoming active.
    SpaceID secondSpace = world.addSpace(builtIn, sim::SpaceKind::ordinary);
    MenuBarAppearanceManager manager{defaults, {&platform.windowServer(), &platform.workspace(), &platform.screens()}};
    std::vector<std::string> written;
    // Declared after the list its callback appends to, so the subscription is destroyed before the
    // list.
    Subscription recording;
};

TEST_F(AppearanceSpacesTest, TheActiveSpaceKeyIsItsPersistentKeyElseItsIdentifier) {
    EXPECT_EQ(manager.activeSpaceID.get(), firstSpace) << "read from the window server at creation";
    ASSERT_FALSE(uuidOf(secondSpace).empty());
    const struct {
        const char* name;
        SpaceID space;
        std::string key;
    } cases[] = {
        {"a display's first Space", firstSpace, firstSpaceKey()},
        {"a Space with a UUID", secondSpace, uuidOf(secondSpace)},
        {"a Space not listed", 42, "42"},
    };
    for (const auto& entry : cases) {
        // Sets the observable directly, without a switch on the simulated Mac. That is how 42, an
        // identifier no display lists, can become active and be turned into its decimal key.
        manager.activeSpaceID.set(entry.space);
        EXPECT_EQ(manager.activeSpaceKey(), entry.key) << entry.name;
    }
}

TEST_F(AppearanceSpacesTest, AnEqualConfigurationIsSavedAndRecomputedWithoutTellingObservers) {
    int told = 0;
    const Subscription counting = manager.configuration.observe([&](const auto&) { ++told; });
    // Setting the observable neither saves the overrides nor recomputes the effective
    // configuration. The override comes into force through the setConfiguration call that follows,
    // and the one recorded key belongs to that call too.
    manager.spaceOverrides.set({{firstSpaceKey(), flushAppearance()}});

    manager.setConfiguration(manager.configuration.get());

    EXPECT_EQ(told, 0);
    EXPECT_THAT(written, ElementsAre("MenuBarAppearanceConfigurationV2"));
    EXPECT_EQ(manager.effectiveConfiguration.get(), flushAppearance()) << "the override stays in force";
}

TEST_F(AppearanceSpacesTest, EditsGoToTheActiveSpacesOverrideWhileItHasOne) {
    manager.setEditedConfiguration(flushAppearance());
    EXPECT_FALSE(manager.hasOverrideForActiveSpace());
    EXPECT_THAT(written, ElementsAre("MenuBarAppearanceConfigurationV2"));

    // Cleared so that the next list holds just two writes, one for creating the override and one
    // for the edit. The shared configuration's key must not be among them.
    written.clear();
    manager.createOverrideForActiveSpace();
    ASSERT_TRUE(manager.hasOverrideForActiveSpace());
    manager.setEditedConfiguration(flushStaticAppearance());

    EXPECT_THAT(written, ElementsAre("MenuBarAppearanceSpaceOverrides", "MenuBarAppearanceSpaceOverrides"));
    EXPECT_EQ(manager.configuration.get(), flushAppearance()) << "the shared configuration is untouched";
    EXPECT_EQ(manager.effectiveConfiguration.get(), flushStaticAppearance());

    // Without these observers the manager would not notice the switch, and the first Space's
    // override would stay in force.
    manager.configureCancellables();
    switchTo(secondSpace);
    EXPECT_FALSE(manager.hasOverrideForActiveSpace()) << "another Space of the display keeps the shared appearance";
    EXPECT_EQ(manager.effectiveConfiguration.get(), flushAppearance());
    switchTo(firstSpace);
    EXPECT_EQ(manager.effectiveConfiguration.get(), flushStaticAppearance());
}

TEST_F(AppearanceSpacesTest, RemovingAnOverrideSavesEvenWhenThereWasNone) {
    manager.removeOverrideForActiveSpace();
    EXPECT_THAT(written, ElementsAre("MenuBarAppearanceSpaceOverrides"));
    // The stored value is an encoded empty set of overrides, not a missing key.
    EXPECT_EQ(defaults.dataValue("MenuBarAppearanceSpaceOverrides"),
              encodeMenuBarAppearanceSpaceOverridesData({}));

    manager.createOverrideForActiveSpace();
    manager.setEditedConfiguration(flushStaticAppearance());
    manager.removeOverrideForActiveSpace();
    EXPECT_FALSE(manager.hasOverrideForActiveSpace());
    // The override had been edited away from the shared configuration, so equality here means the
    // effective configuration was recomputed when the override was removed.
    EXPECT_EQ(manager.effectiveConfiguration.get(), manager.configuration.get());
    EXPECT_EQ(defaults.dataValue("MenuBarAppearanceSpaceOverrides"), encodeMenuBarAppearanceSpaceOverridesData({}));
}

TEST_F(AppearanceSpacesTest, CreatingAnOverridePrunesThoseOfSpacesNoLongerListed) {
    const std::string listed = uuidOf(secondSpace);
    // Four entries, of which only the second Space's key matches a listed Space. The other three
    // are pruned, and the key for the active first Space is added, which leaves two. An override
    // is thus kept for a listed Space even while it is inactive.
    manager.spaceOverrides.set({{listed, flushAppearance()},
                                {"display:GONE#default", flushAppearance()},
                                {"GONE-UUID", flushAppearance()},
                                {"42", flushAppearance()}});
    manager.createOverrideForActiveSpace();

    std::vector<std::string> kept;
    for (const auto& [key, override] : manager.spaceOverrides.get()) kept.push_back(key);
    EXPECT_THAT(kept, UnorderedElementsAre(listed, firstSpaceKey()));
    EXPECT_THAT(lines.sinceLastLook(), ElementsAre("DEBUG Pruned 3 stale per-Space appearance override(s)"));
    // A new override starts as a copy of the shared configuration, so creating one does not change
    // the look by itself.
    EXPECT_EQ(manager.spaceOverrides.get().at(firstSpaceKey()), manager.configuration.get());

    // The key 42 was pruned a moment ago as unlisted. Now it is the active Space's key, which
    // pruning spares, because otherwise the override just created would be lost at once.
    manager.activeSpaceID.set(42);
    manager.createOverrideForActiveSpace();
    EXPECT_TRUE(manager.spaceOverrides.get().contains("42")) << "the active decimal key survives its own pruning";
    EXPECT_THAT(lines.sinceLastLook(), IsEmpty()) << "nothing pruned, nothing logged";
}

TEST_F(AppearanceSpacesTest, ASpaceNotificationRecomputesEvenWhenTheSpaceStaysTheSame) {
    manager.configureCancellables();
    manager.spaceOverrides.set({{firstSpaceKey(), flushAppearance()}});
    // Confirms the starting point: the override is stored but not yet in force, so a later match
    // can come only from the recomputation the notifications cause.
    ASSERT_NE(manager.effectiveConfiguration.get(), flushAppearance());

    // Both notifications arrive once the display is back on its first Space, so neither sees a new identifier.
    int identifiersTold = 0;
    const Subscription counting = manager.activeSpaceID.observe([&](SpaceID) { ++identifiersTold; });
    world.switchSpace(builtIn, secondSpace);
    world.switchSpace(builtIn, firstSpace);
    // Delivers both notifications together. Settling between the two switches would let the
    // manager see the second Space, and the count of identifiers told would no longer be 0.
    settle();

    EXPECT_EQ(identifiersTold, 0);
    EXPECT_EQ(manager.effectiveConfiguration.get(), flushAppearance());
}

// The option is read at creation and again once its notifications have been quiet for a tenth of a second.
TEST_F(AppearanceSpacesTest, ReduceTransparencyIsReadOnceItsNotificationsSettle) {
    EXPECT_FALSE(manager.isReduceTransparencyEnabled.get());
    world.setReduceTransparency(true);
    // A second manager on the same settings, created after the option was turned on. The fixture's
    // manager was created before that and still holds false.
    MenuBarAppearanceManager reducing{defaults, {&platform.windowServer(), &platform.workspace(), &platform.screens()}};
    EXPECT_TRUE(reducing.isReduceTransparencyEnabled.get()) << "read at creation";

    manager.configureCancellables();
    settle();
    // Starting the observers does not read the option again, so the manager keeps its old value
    // until a notification arrives.
    EXPECT_FALSE(manager.isReduceTransparencyEnabled.get()) << "nothing told since the observers started";
    // Turning the option off and on again ends at the same value but produces notifications, which
    // is what makes the manager read it.
    world.setReduceTransparency(false);
    world.setReduceTransparency(true);
    settle();
    // Virtual time makes the boundary exact: 99 milliseconds of quiet leave the old value, and 1
    // more completes the 100 after which the option is read.
    time.advance(std::chrono::milliseconds(99));
    EXPECT_FALSE(manager.isReduceTransparencyEnabled.get()) << "still within the quiet period";
    time.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(manager.isReduceTransparencyEnabled.get());
}

}  // namespace
}  // namespace vell
