/*
 * Checks when the settings container takes over stored values: some models hold them as soon as
 * they are built, others only after start(). The fixture fills the defaults before it builds the
 * managers and the container, and leaves start() to the test, so the state before set-up can be
 * compared with the state after it. settle() lets the loop finish its work before anything is
 * checked. The container belongs to the managers' assembly and goes away with it.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Settings/AppPermissions.h"
#include "Vell/Settings/AppSettings/AppSettings.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Input/RecordingHotkeyResponder.h"
#include "tests/Vell/ItemManager/ItemManagerAssembly.h"
#include "tests/Vell/Items/Support/ItemReaderOver.h"

#include <gtest/gtest.h>

#include <memory>

namespace vell {
namespace {

using test::plistDataOf;

// The settings container on a simulated Mac, with a stored value for every model that differs from its built-in
// one (and no question about relaunching applications), and the managers it steers as the application makes them.
class AppSettingsTest : public sim::test::SimulatedMacTest {
protected:
    static UserDefaults& seeded(UserDefaults& defaults) {
        defaults.set("EnableAlwaysHiddenSection", true);
        defaults.set("SimpleMode", true);
        defaults.set("Hotkeys", PlistDictionary{{"ToggleHiddenSection", plistDataOf("[49,8]")}});
        defaults.set("SpacingApplyMode", std::string("writeOnly"));
        defaults.set("ConfirmSpacingRelaunch", false);
        defaults.set("MenuBarItemTriggers",
                     plistDataOf(R"([{"id": "00000000-0000-4000-8000-000000000001", "name": "Stored", "isEnabled": true,
                         "itemIdentifier": "a:b", "itemDisplayName": "B", "itemBaseIdentifier": "a:b",
                         "revealSection": "visible", "hideSection": "hidden", "condition": {"onACPower": {}}}])"));
        return defaults;
    }

    test::FreshStandardDefaults standardDefaults;
    // Filled in this initializer because the managers below are built from these defaults, and
    // some models read their values while being built. The constructor's body would come too late
    // for those models.
    UserDefaults& defaults = seeded(standardDefaults.defaults());
    UserDefaults systemDefaults{std::string(kGlobalDomainName), PreferencesHost::current};
    NotificationCenter notifications{loop};
    Pellis::Connection itemService{DiagnosticLogger::shared()};
    MenuBarItemReader reader = test::itemReaderOver(platform, itemService, defaults);
    std::unique_ptr<test::ItemManagerAssembly> managers = std::make_unique<test::ItemManagerAssembly>(
        test::ItemManagerAssembly::Parts{platform, reader, notifications, defaults, systemDefaults});
    // Refers into the assembly, so it dangles once the destructor has reset `managers`.
    AppSettings& settings = managers->settings();

    // Who the registered hotkeys answer to, standing in for the application.
    const std::shared_ptr<test::RecordingHotkeyResponder> hotkeyResponder =
        std::make_shared<test::RecordingHotkeyResponder>();

    void start() {
        settings.start(hotkeyResponder,
                       {managers->spacingManager(), managers->itemManager(), managers->profileManager()});
    }

    // The per-display settings' tasks end on the loop once they are gone.
    ~AppSettingsTest() override {
        // Reset by hand because members are destroyed only after this body has run; by then
        // nothing would advance the clock, and the pending work could not end.
        managers.reset();
        // The triggers' first pass, released with them, ends 0.3 s on.
        time.advance(std::chrono::seconds(1));
    }
};

TEST_F(AppSettingsTest, AdvancedAndGeneralWaitForSetUpWhileTheOthersHoldStoredValuesFromTheStart) {
    // The stored value is true, so false here means the model still has its built-in one.
    EXPECT_FALSE(settings.advanced().enableAlwaysHiddenSection.get());
    EXPECT_FALSE(settings.general().simpleMode.get());
    EXPECT_TRUE(settings.hotkeys().hotkey(HotkeyAction::toggleHiddenSection)->keyCombination());
    EXPECT_EQ(settings.displaySettings().spacingApplyMode(), SpacingApplyMode::writeOnly);
    ASSERT_EQ(settings.triggers().triggers().get().size(), 1u);
    EXPECT_EQ(settings.triggers().triggers().get().front().name, "Stored");
    // The spacing manager keeps an apply mode of its own, so it still says relaunchApps although
    // the display settings have already read writeOnly.
    EXPECT_EQ(managers->spacingManager().spacingApplyMode, SpacingApplyMode::relaunchApps);
    EXPECT_EQ(settings.hotkeys().hotkey(HotkeyAction::toggleHiddenSection)->listener(), nullptr);

    start();
    settle();
    EXPECT_TRUE(settings.advanced().enableAlwaysHiddenSection.get());
    EXPECT_TRUE(settings.general().simpleMode.get());
    EXPECT_NE(settings.hotkeys().hotkey(HotkeyAction::toggleHiddenSection)->listener(), nullptr)
        << "set-up registers the stored combination";
    EXPECT_EQ(managers->spacingManager().spacingApplyMode, SpacingApplyMode::writeOnly)
        << "the display settings' apply mode is copied at set-up";
}

TEST_F(AppSettingsTest, SetUpFollowsTheSettingsURLSchemeOnlyFromThenOn) {
    const auto announce = [&] {
        notifications.post("com.dravik.Vell.settingsDidChangeViaURI", PlistDictionary{{"key", "showOnHover"},
                                                                                       {"value", true}});
        // Without this the first check in the test would prove little, since the notification
        // might still be waiting on the loop.
        settle();
    };
    announce();
    EXPECT_FALSE(settings.general().showOnHover.get());
    start();
    announce();
    EXPECT_TRUE(settings.general().showOnHover.get());
}

}  // namespace
}  // namespace vell
