/*
 * Checks the raw names of the hotkey actions and then the life of a Hotkey on a simulated Mac. A
 * Hotkey gets a combination and is connected to a registry; a successful registration shows as a
 * listener, a missing or refused one as null. Whether a combination has been given back is tested
 * by letting another application register it, since the system grants a combination to one holder
 * at a time.
 */
#include "Vell/Input/Hotkey.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;

TEST(HotkeyActionTest, NineRawValuesAndTheSevenTheSettingsOffer) {
    const struct {
        HotkeyAction action;
        const char* raw;
    } cases[] = {
        {HotkeyAction::toggleHiddenSection, "ToggleHiddenSection"},
        {HotkeyAction::toggleAlwaysHiddenSection, "ToggleAlwaysHiddenSection"},
        {HotkeyAction::searchMenuBarItems, "SearchMenuBarItems"},
        {HotkeyAction::enableZelBar, "EnableZelBar"},
        {HotkeyAction::toggleApplicationMenus, "ToggleApplicationMenus"},
        {HotkeyAction::toggleAutoRehide, "ToggleAutoRehide"},
        {HotkeyAction::toggleZenMode, "ToggleZenMode"},
        {HotkeyAction::profileApply, "ProfileApply"},
        {HotkeyAction::openMenuBarItem, "OpenMenuBarItem"},
    };
    // Collected in the order of the table, so the comparisons below also fix the order of both
    // lists: the settings offer the first seven, leaving out the profile and menu bar item
    // actions.
    std::vector<HotkeyAction> all;
    for (const auto& [action, raw] : cases) {
        EXPECT_EQ(rawValue(action), raw);
        EXPECT_EQ(hotkeyActionFromRawValue(raw), action);
        all.push_back(action);
    }
    EXPECT_EQ(all, std::vector<HotkeyAction>(kAllHotkeyActions.begin(), kAllHotkeyActions.end()));
    EXPECT_EQ(std::vector<HotkeyAction>(kHotkeySettingsCases.begin(), kHotkeySettingsCases.end()),
              std::vector<HotkeyAction>(all.begin(), all.begin() + 7));
    // Raw values are matched by case: the small first letter makes this an unknown name.
    EXPECT_EQ(hotkeyActionFromRawValue("toggleHiddenSection"), std::nullopt);
}

// Hotkeys of Vell on a simulated Mac: their assignment, registration and the combinations they give back.
class HotkeyTest : public test::ControlItemTest {
protected:
    // Connected while it has no combination, so nothing is registered until a test assigns one.
    std::shared_ptr<Hotkey> made(HotkeyAction action) {
        auto hotkey = Hotkey::make(std::nullopt, action);
        hotkey->connect(responder, hotkeys.registry());
        return hotkey;
    }
};

TEST_F(HotkeyTest, EveryAssignmentRegistersAfreshAndCallsBackWhileObserversSeeOnlyChanges) {
    setUp();
    auto hotkey = made(HotkeyAction::toggleZenMode);
    int callbacks = 0;
    hotkey->keyCombinationDidChange = [&] { ++callbacks; };
    std::vector<std::optional<KeyCombination>> observed;
    // The subscription is kept in a variable so that the observation lasts through the
    // assignments.
    const Subscription observing = hotkey->observableKeyCombination().observe(
        [&](const std::optional<KeyCombination>& combination) { observed.push_back(combination); });

    hotkey->setKeyCombination(kCommandSpace);
    ASSERT_NE(hotkey->listener(), nullptr);
    const auto first = hotkey->listener()->id();
    // The same combination again. The old registration has to go first, or the system would refuse
    // the new one as already held.
    hotkey->setKeyCombination(kCommandSpace);
    ASSERT_NE(hotkey->listener(), nullptr);
    EXPECT_GT(hotkey->listener()->id(), first) << "registered again under a new identifier";
    EXPECT_EQ(callbacks, 2);
    // Two assignments ran the callback twice, but the second did not change the value, so
    // observers saw one entry.
    EXPECT_EQ(observed, std::vector<std::optional<KeyCombination>>{kCommandSpace});

    hotkey->setKeyCombination(std::nullopt);
    EXPECT_EQ(hotkey->listener(), nullptr);
    // Clearing the combination counts as an assignment too and brings the callbacks to three.
    EXPECT_EQ(callbacks, 3);
    const sim::Pid other = world.launch({.bundleIdentifier = "com.example.launcher", .name = "Launcher"});
    EXPECT_EQ(world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {}).status,
              hotKeyStatus::noErr)
        << "the combination was given back";
}

TEST_F(HotkeyTest, WithoutApplicationStateOrCombinationNothingRegistersAndARefusalWaitsForTheNextEnable) {
    setUp();
    // It has a combination but was never connected, so there is no registry to register with.
    auto loose = Hotkey::make(kCommandSpace, HotkeyAction::toggleZenMode);
    EXPECT_EQ(loose->listener(), nullptr);

    const sim::Pid other = world.launch({.bundleIdentifier = "com.example.launcher", .name = "Launcher"});
    const HotKeyRegistration held =
        world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {});
    auto hotkey = made(HotkeyAction::toggleZenMode);
    hotkey->setKeyCombination(kCommandSpace);
    EXPECT_EQ(hotkey->listener(), nullptr) << "another process holds it";
    world.unregisterHotKey(other, *held.reference);
    settle();
    EXPECT_EQ(hotkey->listener(), nullptr) << "nothing retries on its own";
    // The refused combination was kept, so enabling is enough to register it once the other
    // process has let go.
    hotkey->enable();
    EXPECT_NE(hotkey->listener(), nullptr);
}

TEST_F(HotkeyTest, AListenerWhoseRegistryIsGoneSaysSoAndKeepsItsIdentifier) {
    setUp();
    // A registry of the test's own, so that it can end while the hotkey still lives. The reset
    // below destroys it only because the hotkey does not share in owning it.
    auto registry = std::make_shared<HotkeyRegistry>(platform.hotKeys());
    auto hotkey = Hotkey::make(std::nullopt, HotkeyAction::toggleZenMode);
    hotkey->connect(responder, registry);
    hotkey->setKeyCombination(kControlOptionH);
    ASSERT_NE(hotkey->listener(), nullptr);
    const auto id = hotkey->listener()->id();
    test::CategoryLogLines logged("Hotkey");
    registry.reset();
    // Invalidation cannot reach the registry any more. It must log this and return, and the
    // listener keeps its identifier because nothing was unregistered through it.
    hotkey->listener()->invalidate();
    EXPECT_EQ(hotkey->listener()->id(), id);
    EXPECT_THAT(logged.sinceLastLook(), ElementsAre("ERROR Error invalidating hotkey: missing HotkeyRegistry"));
}

TEST_F(HotkeyTest, ADestroyedHotkeyGivesItsCombinationBack) {
    setUp();
    auto hotkey = made(HotkeyAction::toggleZenMode);
    hotkey->setKeyCombination(kCommandSpace);
    // Drops the test's only pointer. If the registry's handler or the responder kept the hotkey
    // alive, the combination would stay taken and the registration below would fail.
    hotkey.reset();
    const sim::Pid other = world.launch({.bundleIdentifier = "com.example.launcher", .name = "Launcher"});
    EXPECT_EQ(world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1}, [](auto, auto) {}).status,
              hotKeyStatus::noErr);
}

}  // namespace
}  // namespace vell
