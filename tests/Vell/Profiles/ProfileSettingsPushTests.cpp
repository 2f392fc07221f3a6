/*
 * Pushes a whole profile into the live settings through applyProfileSettings, then checks what the
 * settings objects hold, what the defaults store and in which order the keys were written. The
 * fixture records the key of each change the defaults report, so a test arranges a starting state,
 * pushes, and reads both the live and the stored side. One test uses the full profile; the other
 * alters its menu bar layout to cover a missing placement and item hotkeys that are present.
 */
#include "Vell/Input/Hotkey.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Vell/Input/KeyCombinations.h"
#include "tests/Vell/Profiles/ProfileApplyFixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace vell {
namespace {

using test::plistDataOf;
using ::testing::ElementsAre;

// The live settings, the profile pushed into them, and the keys written, in order.
class ProfileSettingsPushTest : public test::ProfileApplyTest {
protected:
    // A profile whose every part differs from the built-in settings.
    Profile workProfile() {
        Profile profile{*UUID::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF"), "Work", {}};
        profile.generalSettings.showOnHover = true;
        profile.advancedSettings.enableAlwaysHiddenSection = true;
        // One entry decodes and one does not: a combination takes two encoded values and "[1]"
        // holds one. Both are needed to show that a bad entry does not stop the rest.
        profile.hotkeys = {{"ToggleHiddenSection", encodeKeyCombination(kCommandSpace)},
                           {"ToggleAlwaysHiddenSection", plistDataOf("[1]")}};
        profile.globalDisplayConfiguration.gridColumns = 6;
        DisplayZelBarConfiguration spaced;
        spaced.itemSpacingOffset = 5;
        profile.displayConfigurations = {{activeDisplayUUID(), spaced}};
        profile.confirmSpacingRelaunch = false;
        profile.unconfirmedSpacingProfileScope = SpacingProfileSaveScope::allProfiles;
        // Flipping the built-in value keeps the profile different whatever that value is.
        profile.appearanceConfiguration.isInset = !profile.appearanceConfiguration.isInset;
        profile.menuBarLayout.customNames = {{"com.example.clock:Clock", "Time"}};
        profile.menuBarLayout.newItemsPlacement = NewItemsPlacement{"visible", std::nullopt,
                                                                    NewItemsPlacement::Relation::sectionDefault};
        return profile;
    }
    std::shared_ptr<Hotkey> hotkey(HotkeyAction action) { return settings.hotkeys().hotkey(action); }

    // The first write of each key, in order.
    std::vector<std::string> firstWrites() const {
        std::vector<std::string> keys;
        for (const std::string& key : *writes) {
            // A key written again is skipped, so writes A, B, A give A, B, and the order check
            // does not depend on how often a key is rewritten.
            if (std::ranges::find(keys, key) == keys.end()) keys.push_back(key);
        }
        return keys;
    }

    // Shared with the observer below, which holds its own pointer, so the list lives as long as
    // the callback does. It must be declared before the subscription, whose capture copies it.
    std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
    Subscription writeRecording = defaults.observe([writes = writes](const std::vector<DefaultsChange>& changes) {
        for (const DefaultsChange& change : changes) writes->push_back(change.key);
    });
};

TEST_F(ProfileSettingsPushTest, EveryPartOfTheProfileReachesTheLiveSettingsInOrder) {
    // Two bindings that the profile treats differently: its entry for the first does not decode,
    // and it has none for the second. The second also holds the combination the profile gives to
    // toggleHiddenSection, so that combination changes hands in the push.
    hotkey(HotkeyAction::toggleAlwaysHiddenSection)->setKeyCombination(kControlOptionH);
    hotkey(HotkeyAction::toggleZenMode)->setKeyCombination(kCommandSpace);
    // Drops whatever the bindings above wrote, since a leftover "Hotkeys" would come first in the
    // order checked below.
    writes->clear();
    const Profile profile = workProfile();

    profiles.applyProfileSettings(profile, managers->profileApplyTargets());

    EXPECT_THAT(firstWrites(),
                ElementsAre("ShowOnHover", "EnableAlwaysHiddenSection", "Hotkeys", "GlobalDisplayConfiguration",
                            "DisplayZelBarConfigurations", "ConfirmSpacingRelaunch", "UnconfirmedSpacingProfileScope",
                            "MenuBarAppearanceConfigurationV2", "MenuBarItemCustomNames", "MenuBarItemHotkeys",
                            "NewItemsSection", "NewItemsPlacementData"));
    EXPECT_TRUE(settings.general().showOnHover.get());
    EXPECT_TRUE(settings.advanced().enableAlwaysHiddenSection.get());
    EXPECT_EQ(hotkey(HotkeyAction::toggleHiddenSection)->keyCombination(), kCommandSpace);
    EXPECT_EQ(hotkey(HotkeyAction::toggleAlwaysHiddenSection)->keyCombination(), kControlOptionH)
        << "an entry that does not decode leaves its hotkey bound";
    EXPECT_EQ(hotkey(HotkeyAction::toggleZenMode)->keyCombination(), std::nullopt)
        << "an action the profile has no entry for is unbound";
    EXPECT_EQ(defaults.dictionaryValue("Hotkeys"),
              (PlistDictionary{{"ToggleHiddenSection", encodeKeyCombination(kCommandSpace)},
                               {"ToggleAlwaysHiddenSection", plistDataOf("[1]")}}))
        << "the undecodable entry is kept as the profile holds it";
    EXPECT_THAT(logged.sinceLastLook(),
                ElementsAre("ERROR Failed to decode hotkey for ToggleAlwaysHiddenSection: Expected 2 encoded values, "
                            "found 1"));

    DisplaySettingsManager& displays = settings.displaySettings();
    EXPECT_EQ(displays.globalConfiguration(), profile.globalDisplayConfiguration);
    EXPECT_EQ(displays.configurations(), profile.displayConfigurations);
    EXPECT_FALSE(displays.confirmSpacingRelaunch());
    EXPECT_EQ(displays.unconfirmedSpacingProfileScope(), SpacingProfileSaveScope::allProfiles);
    EXPECT_TRUE(spacing.appliedOffsets.empty()) << "the display settings leave the new offsets to the spacing step";
    EXPECT_THAT(items.calls, ElementsAre());
    EXPECT_FALSE(displays.isSpacingReactionSuspended);

    EXPECT_EQ(managers->appearanceManager().configuration.get(), profile.appearanceConfiguration);
    // The live value and the stored bytes are checked apart, as either could be right without the
    // other.
    EXPECT_EQ(decodeMenuBarAppearanceConfigurationData(*defaults.dataValue("MenuBarAppearanceConfigurationV2")),
              profile.appearanceConfiguration);
    EXPECT_EQ(defaults.dictionaryValue("MenuBarItemCustomNames"),
              (PlistDictionary{{"com.example.clock:Clock", std::string("Time")}}));
    EXPECT_EQ(defaults.dictionaryValue("MenuBarItemHotkeys"), PlistDictionary{})
        << "a layout without item hotkeys clears them";
    EXPECT_EQ(items.layoutStore().newItemsPlacement().get(), *profile.menuBarLayout.newItemsPlacement);
}

TEST_F(ProfileSettingsPushTest, AProfileWithoutANewItemsPlacementKeepsTheCurrentOneAndItsItemHotkeysAreLoaded) {
    const NewItemsPlacement current = items.layoutStore().newItemsPlacement().get();
    Profile profile = workProfile();
    profile.menuBarLayout.newItemsPlacement.reset();
    profile.menuBarLayout.itemHotkeys = {{{"com.example.clock:Clock", plistDataOf("[4,3]")}}};
    int reloads = 0;
    const Subscription reloading =
        profiles.itemHotkeysWrites().sink([&](std::monostate) {
            ++reloads;
            EXPECT_EQ(defaults.dictionaryValue("MenuBarItemHotkeys"),
                      (PlistDictionary{{"com.example.clock:Clock", plistDataOf("[4,3]")}}))
                << "the item hotkeys are loaded after they are written";
        });

    profiles.applyProfileSettings(profile, managers->profileApplyTargets());

    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(items.layoutStore().newItemsPlacement().get(), current);
    // An equal value afterwards could also come from writing the same placement back, so the
    // absence of the write is checked too.
    EXPECT_EQ(std::ranges::count(*writes, "NewItemsPlacementData"), 0);
}

}  // namespace
}  // namespace vell
