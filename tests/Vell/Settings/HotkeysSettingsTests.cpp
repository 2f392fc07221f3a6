/*
 * Drives the hotkeys settings against a simulated Mac, from the stored "Hotkeys" dictionary
 * through registration to the action that a key press asks for. Each test seeds the defaults,
 * builds the settings, which load the stored combinations as they are built, and then compares the
 * hotkeys, the rewritten dictionary, the log lines and the actions heard. Loading and registering
 * are separate steps: a key press has no effect until performSetup has been given the application
 * state. Seeding therefore has to come before makeSettings, and typing after performSetup.
 */
#include "Vell/App/AppState.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"
#include "tests/Support/PlistDataOfText.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::plistDataOf;

// The hotkeys settings of Vell on a simulated Mac, where the person types at the keyboard; the actions the
// hotkeys ask the application state for are kept.
class HotkeysSettingsTest : public sim::test::SimulatedMacTest {
protected:
    // Call it after store, since the combinations are read while the settings are built. A second
    // call destroys the earlier settings, so references obtained from them dangle.
    HotkeysSettings& makeSettings() {
        settings.reset();
        return settings.emplace(platform.hotKeys(), defaults);
    }
    // Settles after the key, so that a test can look at the actions straight away.
    void type(std::uint32_t keyCode, EventFlags modifiers) {
        world.typeKey(keyCode, modifiers);
        settle();
    }
    void store(PlistValue hotkeys) { defaults.set("Hotkeys", std::move(hotkeys)); }
    // Only for an action that has a hotkey here, and only once makeSettings has run: hotkey()
    // gives null for other actions, and the result is dereferenced unchecked.
    std::optional<KeyCombination> combinationOf(HotkeyAction action) const {
        return settings->hotkey(action)->keyCombination();
    }

    UserDefaults& defaults = test::freshStandardDefaults();
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, defaults);
    std::shared_ptr<AppState> appState =
        std::make_shared<AppState>(std::make_unique<MenuBarItemSpacingManager>(systemDefaults),
                                   std::make_unique<MenuBarItemManager>(platform, reader),
                                   std::make_unique<ProfileManager>());
    // Declared before the subscription that appends to it, so it is still alive when that
    // subscription is destroyed.
    std::vector<HotkeyAction> actions;
    Subscription actionsAsked = appState->hotkeyActions().sink([this](HotkeyAction action) { actions.push_back(action); });
    test::CategoryLogLines logged{"HotkeysSettings"};
    // Declared last and so destroyed first, while the defaults and the application state it works
    // with still exist.
    std::optional<HotkeysSettings> settings;
};

TEST_F(HotkeysSettingsTest, SevenHotkeysInOrderAndNoneForTheOtherActions) {
    HotkeysSettings& hotkeys = makeSettings();
    std::vector<HotkeyAction> order;
    for (const auto& hotkey : hotkeys.hotkeys()) order.push_back(hotkey->action());
    // The order counts as well as the membership, because the vectors are compared element by
    // element.
    EXPECT_EQ(order, std::vector<HotkeyAction>(kHotkeySettingsCases.begin(), kHotkeySettingsCases.end()));
    EXPECT_EQ(hotkeys.hotkey(HotkeyAction::openMenuBarItem), nullptr);
    EXPECT_EQ(hotkeys.hotkey(HotkeyAction::profileApply), nullptr);
    EXPECT_FALSE(defaults.value("Hotkeys")) << "nothing written until one is set";
}

TEST_F(HotkeysSettingsTest, StoredCombinationsLoadAndAnUndecodableOneLogsItsErrorAlone) {
    // One value for each way of loading: a valid pair, an array with one element too many, an
    // encoded null, and a valid pair under a key that has no hotkey in these settings. In a pair
    // the key code comes first and the modifiers second, so [49,8] is Command-Space.
    store(PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")},
                          {"SearchMenuBarItems", plistDataOf("[49,8,1]")},
                          {"ToggleZenMode", plistDataOf("null")},
                          {"OpenMenuBarItem", plistDataOf("[1,1]")}});
    makeSettings();
    EXPECT_EQ(combinationOf(HotkeyAction::toggleHiddenSection), kCommandSpace);
    EXPECT_EQ(combinationOf(HotkeyAction::searchMenuBarItems), std::nullopt);
    EXPECT_EQ(combinationOf(HotkeyAction::toggleZenMode), std::nullopt);
    const auto lines = logged.sinceLastLook();
    // The single line belongs to [49,8,1]. The null decodes to "no combination" and is no error,
    // and the OpenMenuBarItem entry logs nothing.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("ERROR Error decoding hotkey: ")) << lines[0];
}

TEST_F(HotkeysSettingsTest, ADictionaryWithAnyValueThatIsNotDataLoadsNoHotkeyAtAll) {
    // In the first case a string beside valid data spoils the whole dictionary, so even the valid
    // ToggleHiddenSection is dropped. In the second the stored value is data and no dictionary at
    // all. Neither is logged, unlike data that fails to decode.
    for (const PlistValue& stored : {PlistValue(PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")},
                                                                {"EnableZelBar", std::string("[1,1]")}}),
                                     PlistValue(plistDataOf("[49,8]"))}) {
        store(stored);
        makeSettings();
        EXPECT_EQ(combinationOf(HotkeyAction::toggleHiddenSection), std::nullopt);
        EXPECT_TRUE(logged.sinceLastLook().empty());
    }
}

TEST_F(HotkeysSettingsTest, ASaveRewritesTheDictionaryKeepingForeignKeys) {
    // The text "x" is not a valid combination, so it can only survive the save if foreign entries
    // are carried over as they are, without being decoded.
    store(PlistDictionary{{"OpenMenuBarItem", plistDataOf("[1,1]")}, {"Unknown", plistDataOf("x")}});
    HotkeysSettings& hotkeys = makeSettings();
    hotkeys.hotkey(HotkeyAction::enableZelBar)->setKeyCombination(kControlOptionH);
    EXPECT_EQ(defaults.dictionaryValue("Hotkeys"),
              (PlistDictionary{{"EnableZelBar", plistDataOf("[4,3]")}, {"OpenMenuBarItem", plistDataOf("[1,1]")}, {"Unknown", plistDataOf("x")}}));

    // Clearing a combination removes its key from the dictionary instead of storing an encoded
    // null, and the foreign entries stay.
    hotkeys.hotkey(HotkeyAction::enableZelBar)->setKeyCombination(std::nullopt);
    EXPECT_EQ(defaults.dictionaryValue("Hotkeys"),
              (PlistDictionary{{"OpenMenuBarItem", plistDataOf("[1,1]")}, {"Unknown", plistDataOf("x")}}));
}

// Zen mode's switch is asked of the application state, where the test hears it.
TEST_F(HotkeysSettingsTest, AStoredHotkeyRunsItsActionOnlyAfterSetUp) {
    store(PlistDictionary{{"ToggleZenMode", plistDataOf("[49,8]")}});
    HotkeysSettings& hotkeys = makeSettings();
    // The combination is loaded by now but not registered, so the press reaches no action.
    type(kSpace, EventFlags::command);
    EXPECT_TRUE(actions.empty());

    hotkeys.performSetup(appState);
    type(kSpace, EventFlags::command);
    // The modifiers have to match exactly: Shift on top of Command is another combination, so the
    // two presses give one action.
    type(kSpace, EventFlags::command | EventFlags::shift);
    EXPECT_EQ(actions, std::vector<HotkeyAction>{HotkeyAction::toggleZenMode});

    // After set-up a new combination takes effect at once, without a second performSetup. Key code
    // 4 with Control and Option is the new one, so the two presses below add one action to the
    // earlier one.
    hotkeys.hotkey(HotkeyAction::toggleZenMode)->setKeyCombination(kControlOptionH);
    type(kSpace, EventFlags::command);
    type(4, EventFlags::control | EventFlags::option);
    EXPECT_EQ(actions, (std::vector<HotkeyAction>{HotkeyAction::toggleZenMode, HotkeyAction::toggleZenMode}))
        << "the old combination is given back, the new one registered";
}

TEST_F(HotkeysSettingsTest, ACombinationAnotherProcessHoldsKeepsTheStoredHotkeyUnregistered) {
    const sim::Pid other = world.launch({.bundleIdentifier = "com.example.launcher", .name = "Launcher"});
    int otherPresses = 0;
    // The other process has to register before performSetup, so that the combination is already
    // taken when the settings ask for it. The comparison adds 1 for a press and 0 for any other
    // kind of event.
    world.registerHotKey(other, {kSpace, carbonModifiers::cmdKey}, {1, 1},
                         [&](HotKeyEvent::Kind kind, EventHotKeyID) { otherPresses += kind == HotKeyEvent::Kind::pressed; });
    store(PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")}});
    test::CategoryLogLines registry("HotkeyRegistry");
    HotkeysSettings& hotkeys = makeSettings();
    hotkeys.performSetup(appState);

    const auto& hotkey = hotkeys.hotkey(HotkeyAction::toggleHiddenSection);
    // A null listener is how a hotkey shows that it is not registered. The combination itself
    // stays, so the person's choice is not lost to a conflict.
    EXPECT_EQ(hotkey->listener(), nullptr);
    EXPECT_EQ(hotkey->keyCombination(), kCommandSpace);
    EXPECT_EQ(registry.sinceLastLook(), std::vector<std::string>{"ERROR Hotkey registration failed with status -9878"});
    type(kSpace, EventFlags::command);
    EXPECT_EQ(otherPresses, 1);
    EXPECT_TRUE(actions.empty());
    // A refused registration must not write to the defaults: the stored entry is the same as
    // before.
    EXPECT_EQ(defaults.dictionaryValue("Hotkeys"), (PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")}}));
}

// A stored key code no keyboard reports (they hold 16 bits) is refused as it is read, not cut down to another key.
TEST_F(HotkeysSettingsTest, AStoredKeyCodeNoKeyboardReportsStaysUnregistered) {
    // 4294967345 is 4294967296 + 49, so cutting it down to 16 or 32 bits would leave 49, the Space
    // key, and -1 would become 65535 in 16 bits.
    store(PlistDictionary{{"ToggleHiddenSection", plistDataOf("[-1,8]")}, {"ToggleZenMode", plistDataOf("[4294967345,8]")}});
    test::CategoryLogLines registry("HotkeyRegistry");
    HotkeysSettings& hotkeys = makeSettings();
    hotkeys.performSetup(appState);
    EXPECT_EQ(hotkeys.hotkey(HotkeyAction::toggleHiddenSection)->listener(), nullptr);
    EXPECT_EQ(hotkeys.hotkey(HotkeyAction::toggleZenMode)->listener(), nullptr);
    const auto lines = logged.sinceLastLook();
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_TRUE(line.starts_with("ERROR Error decoding hotkey: ")) << line;
    // Both entries fail while being decoded, so no registration is attempted and the registry has
    // nothing to log.
    EXPECT_TRUE(registry.sinceLastLook().empty());
    // With a truncated key code this press would switch Zen mode.
    type(kSpace, EventFlags::command);
    EXPECT_TRUE(actions.empty());
}

}  // namespace
}  // namespace vell
