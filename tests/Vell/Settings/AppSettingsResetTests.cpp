/*
 * Checks what each settings reset puts back, in the store and in the live models, and what it
 * leaves alone. Every row reseeds the defaults, assembles new managers over them, loads the
 * models, runs one reset, lets the loop settle and then compares. The managers share the fixture's
 * platform, defaults and notifications, so reseeding has to come before they are assembled. Rows
 * without reset targets show that the general and advanced resets then leave the item groups and
 * the new items placement untouched.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Input/RecordingHotkeyResponder.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <gtest/gtest.h>

#include <memory>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::plistDataOf;

// Unequal to the empty set through its last member alone, so a reset to empty can be told from no
// reset.
const MenuBarItemGroupSet kSuppressingGroups{1, {}, {"com.example"}};
const NewItemsPlacement kVisiblePlacement{"visible", std::nullopt, NewItemsPlacement::Relation::sectionDefault};

// Settings on a simulated Mac that differ from the built-in ones in every model, loaded by the settings' start
// with what the resets put back, or by the models' own loads without it.
class AppSettingsResetTest : public sim::test::SimulatedMacTest {
protected:
    // Returns its argument so that it can seed the store inside a member initialiser, before the
    // managers declared further down are built. The test calls it again for each row.
    static UserDefaults& seeded(UserDefaults& defaults) {
        defaults.set("ShowOnHover", true);
        defaults.set("RehideInterval", 30.0);
        // Belongs to the advanced options: the general reset must leave it true and the advanced
        // reset must turn it off.
        defaults.set("EnableAlwaysHiddenSection", true);
        defaults.set("IconRefreshInterval", 1.0);
        defaults.set("AlwaysUseAppIconForMenuBarItems", true);
        defaults.set("SurfaceItemsSeekingAttention", true);
        defaults.set("Hotkeys", PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")}});
        defaults.set("MenuBarItemHotkeys", PlistDictionary{{"com.example.clock:Clock", plistDataOf("[4,3]")}});
        defaults.set("ProfileHotkeys", PlistDictionary{{"6F9619FF-8B86-D011-B42D-00C04FC964FF", plistDataOf("[5,3]")}});
        defaults.set("ConfirmSpacingRelaunch", false);
        defaults.set("SpacingApplyMode", std::string("writeOnly"));
        defaults.set("UnconfirmedSpacingProfileScope", std::string("allProfiles"));
        // Stored through the same encoding the rows compare against, so an untouched set matches
        // exactly.
        defaults.set("MenuBarItemGroups", encodeMenuBarItemGroupSet(kSuppressingGroups));
        return defaults;
    }

    // Runs after the members are initialised, so the first managers already exist when the global
    // domain is emptied. Each row assembles its own afterwards.
    AppSettingsResetTest() { systemDefaults.removeDomain(); }
    ~AppSettingsResetTest() override {
        // Released here and not with the other members, so that time can still be advanced while
        // the loop and everything the managers were built over are alive.
        managers.reset();
        // The triggers' first pass, released with them, ends 0.3 s on.
        time.advance(std::chrono::seconds(1));
    }

    // Who the registered hotkeys answer to, standing in for the application.
    const std::shared_ptr<test::RecordingHotkeyResponder> hotkeyResponder =
        std::make_shared<test::RecordingHotkeyResponder>();

    // With targets, the start receives the managers that the resets act on. Without them the
    // advanced and general models load by themselves, and the resets have no groups or placement
    // to reach.
    void load(bool withTargets) {
        AppSettings& models = settings();
        // Moves the placement away from its default, so that the advanced reset has something to
        // put back.
        managers->itemManager().applyProfileNewItemsPlacement(kVisiblePlacement);
        if (withTargets) {
            models.start(hotkeyResponder,
                         {managers->spacingManager(), managers->itemManager(), managers->profileManager()},
                         {{managers->itemGroupManager(), managers->itemManager()}});
        } else {
            models.advanced().loadInitialState();
            models.general().loadInitialState();
        }
        // The same non-default spacing goes to the global configuration and to one display, so the
        // display reset has to clear both.
        DisplayZelBarConfiguration spaced;
        spaced.itemSpacingOffset = 4;
        models.displaySettings().setGlobalConfiguration(spaced);
        models.displaySettings().setConfigurations({{"37D8832A-2D66-02CA-B9F7-8F30A301B230", spaced}});
        // Work queued by the loads and assignments finishes here and cannot land after the reset.
        settle();
    }
    AppSettings& settings() { return managers->settings(); }
    std::unique_ptr<test::ItemManagerAssembly> makeManagers() {
        return std::make_unique<test::ItemManagerAssembly>(
            test::ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    }

    // The order matters: the defaults come from this store, the reader is built over the defaults
    // and the item service, and the managers use them all. The managers are therefore declared
    // last.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = seeded(standardDefaults.defaults());
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, defaults);
    std::unique_ptr<test::ItemManagerAssembly> managers = makeManagers();
};

TEST_F(AppSettingsResetTest, EachResetStoresItsModelsBuiltInValuesAndLeavesTheRest) {
    const struct Case {
        const char* name;
        bool withTargets;
        std::function<void(AppSettings&)> reset;
        // The values expected after the reset, including those it must not touch. An empty
        // optional means that the key must be absent.
        std::vector<std::pair<std::string, std::optional<PlistValue>>> stored;
        std::function<void(test::ItemManagerAssembly&)> check;
    } cases[] = {
        {"general", true, &AppSettings::resetGeneral,
         {{"ShowOnHover", false}, {"RehideInterval", 15.0}, {"EnableAlwaysHiddenSection", true},
          {"MenuBarItemGroups", std::nullopt}},  // the empty set is stored as no key
         [](test::ItemManagerAssembly& state) {
             EXPECT_EQ(state.itemGroupManager().groupSet.get(), MenuBarItemGroupSet::empty());
         }},
        {"general without reset targets", false, &AppSettings::resetGeneral,
         {{"ShowOnHover", false}, {"MenuBarItemGroups", encodeMenuBarItemGroupSet(kSuppressingGroups)}},
         [](test::ItemManagerAssembly& state) {
             EXPECT_EQ(state.itemGroupManager().groupSet.get(), kSuppressingGroups);
         }},
        {"advanced", true, &AppSettings::resetAdvanced,
         {{"EnableAlwaysHiddenSection", false}, {"IconRefreshInterval", 0.25},
          {"AlwaysUseAppIconForMenuBarItems", true}, {"SurfaceItemsSeekingAttention", true}, {"ShowOnHover", true}},
         [](test::ItemManagerAssembly& state) {
             // The placement is held by the item manager's layout store, so it is checked there
             // and not through a defaults key.
             EXPECT_EQ(state.itemManager().layoutStore().newItemsPlacement().get(), NewItemsPlacement{});
             EXPECT_TRUE(state.settings().advanced().alwaysUseAppIconForMenuBarItems.get());
         }},
        {"advanced without reset targets", false, &AppSettings::resetAdvanced,
         {{"EnableAlwaysHiddenSection", false}},
         [](test::ItemManagerAssembly& state) {
             // The option itself is still reset in this row; the placement stays because no target
             // was given.
             EXPECT_EQ(state.itemManager().layoutStore().newItemsPlacement().get(), kVisiblePlacement);
         }},
        {"hotkeys", true, &AppSettings::resetHotkeys,
         {{"Hotkeys", PlistDictionary{}},
          {"MenuBarItemHotkeys", PlistDictionary{{"com.example.clock:Clock", plistDataOf("[4,3]")}}},
          {"ProfileHotkeys", PlistDictionary{{"6F9619FF-8B86-D011-B42D-00C04FC964FF", plistDataOf("[5,3]")}}}},
         [](test::ItemManagerAssembly& state) {
             // The store keeps an empty dictionary, while the hotkey objects remain and lose their
             // combination and listener. Item and profile hotkeys are stored under separate keys
             // and survive.
             for (const auto& hotkey : state.settings().hotkeys().hotkeys()) {
                 EXPECT_EQ(hotkey->keyCombination(), std::nullopt);
                 EXPECT_EQ(hotkey->listener(), nullptr) << "nothing stays registered";
             }
         }},
        {"display settings", true, &AppSettings::resetDisplaySettings,
         {{"ConfirmSpacingRelaunch", true}, {"SpacingApplyMode", std::string("relaunchApps")},
          {"UnconfirmedSpacingProfileScope", std::string("activeProfile")}},
         [](test::ItemManagerAssembly& state) {
             const DisplaySettingsManager& displays = state.settings().displaySettings();
             EXPECT_TRUE(displays.configurations().empty());
             EXPECT_EQ(displays.globalConfiguration(), DisplayZelBarConfiguration{});
             EXPECT_FALSE(displays.knownDisplays().empty()) << "the displays seen stay known";
         }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left, including keys its reset wrote that the seeding does
        // not set.
        standardDefaults.defaults().removeDomain();
        seeded(defaults);
        // The new managers are built before the assignment releases the old ones, so both exist
        // for a moment over the same store. Settling afterwards lets queued work run before the
        // load.
        managers = makeManagers();
        settle();
        load(row.withTargets);

        row.reset(settings());
        // The comparisons read the store and the models directly, so anything the reset queued has
        // to finish first.
        settle();

        for (const auto& [key, value] : row.stored) {
            // Compares kind as well as content: the rehide interval must come back as the real
            // 15.0, not as text.
            EXPECT_EQ(defaults.value(key), value) << key;
        }
        row.check(*managers);
    }
}

}  // namespace
}  // namespace vell
