/*
 * Checks the settings navigation in three parts: the fixed table of panes, the choice of pane when
 * a state is built from the defaults, and the writing and announcing of later assignments. The
 * fixture holds one defaults domain, and the states read from it and write to it. A stored value
 * is therefore planted before the state that should find it is built, and a test that goes through
 * several stored values empties the domain between them.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/UI/Kit/SettingsPaneIcon.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>

namespace vell {
namespace {

// Spelled out as a literal, so a changed key in the tested code fails here instead of silently
// losing the pane that users have stored.
constexpr char kLastPane[] = "LastSettingsPane";

class NavigationStateTest : public test::VirtualTimeFixture {
protected:
    // Declared before the defaults, so it is constructed first and destroyed last: the defaults
    // exist only while the temporary home does.
    test::TemporaryHome home_{"navigation"};
    UserDefaults defaults_{"com.dravik.Vell.navigation-test"};
};

TEST_F(NavigationStateTest, TheTwelvePanesKeepTheirOrderRawValuesTitlesAndIcons) {
    const struct {
        SettingsNavigationIdentifier pane;
        std::string_view rawValue, title, symbol;
    } cases[] = {
        {SettingsNavigationIdentifier::general, "General", "General", "gearshape"},
        {SettingsNavigationIdentifier::displays, "Displays", "Displays", "display.2"},
        {SettingsNavigationIdentifier::menuBarLayout, "Menu Bar Layout", "Layout", "rectangle.topthird.inset.filled"},
        {SettingsNavigationIdentifier::menuBarAppearance, "Menu Bar Appearance", "Appearance", "swatchpalette"},
        {SettingsNavigationIdentifier::hotkeys, "Hotkeys", "Hotkeys", "keyboard"},
        {SettingsNavigationIdentifier::profiles, "Profiles", "Profiles", "person.crop.rectangle.stack"},
        {SettingsNavigationIdentifier::advanced, "Advanced", "Advanced", "gearshape.2"},
        {SettingsNavigationIdentifier::automation, "Automation", "Automation", "app.badge.checkmark"},
        {SettingsNavigationIdentifier::triggers, "Triggers", "Triggers", "bolt.badge.automatic"},
        {SettingsNavigationIdentifier::tools, "Tools", "Tools", "wrench.and.screwdriver"},
        {SettingsNavigationIdentifier::developer, "Developer", "Trigger Sources", "hammer"},
        {SettingsNavigationIdentifier::about, "About", "About", "cube"},
    };
    // This check has to be fatal. The loop runs to the size of kAllSettingsPanes but also indexes
    // the table above, so a longer list of panes would read past the table's end.
    ASSERT_EQ(std::size(cases), kAllSettingsPanes.size());
    for (std::size_t index = 0; index < kAllSettingsPanes.size(); ++index) {
        const auto& expected = cases[index];
        SCOPED_TRACE(expected.rawValue);
        EXPECT_EQ(kAllSettingsPanes[index], expected.pane);
        EXPECT_EQ(rawValue(expected.pane), expected.rawValue);
        EXPECT_EQ(title(expected.pane), expected.title);
        EXPECT_EQ(icon(expected.pane), IconResource::systemSymbol(std::string(expected.symbol)));
        // The way back goes by raw value, not by title: "Developer" finds the developer pane
        // although its title is "Trigger Sources".
        EXPECT_EQ(settingsNavigationIdentifier(expected.rawValue), expected.pane);
    }
}

TEST_F(NavigationStateTest, TheStoredPaneIsRestoredOnlyByItsExactRawValueAndNotInSimpleMode) {
    // "Trigger Sources" is a title and "developer" an enumerator's name; neither is a raw value,
    // so both fall back to general. In the last case the raw value is right, but simple mode
    // overrides it.
    const struct {
        std::optional<std::string> stored;
        std::optional<bool> simpleMode;
        SettingsNavigationIdentifier expected;
        std::optional<std::string> storedAfterwards;
    } cases[] = {
        {std::nullopt, std::nullopt, SettingsNavigationIdentifier::general, std::nullopt},
        {"Developer", std::nullopt, SettingsNavigationIdentifier::developer, "Developer"},
        {"Profiles", false, SettingsNavigationIdentifier::profiles, "Profiles"},
        {"Trigger Sources", std::nullopt, SettingsNavigationIdentifier::general, "Trigger Sources"},
        {"developer", std::nullopt, SettingsNavigationIdentifier::general, "developer"},
        {"Profiles", true, SettingsNavigationIdentifier::general, "Profiles"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.stored.value_or("(absent)"));
        // Without this a value would leak into the next round: the third case stores SimpleMode as
        // false, and the fourth expects it to be absent.
        defaults_.removeDomain();
        if (testCase.stored) defaults_.set(kLastPane, PlistValue(*testCase.stored));
        if (testCase.simpleMode) defaults_.set("SimpleMode", PlistValue(*testCase.simpleMode));
        const AppNavigationState state(defaults_);
        EXPECT_EQ(state.settingsNavigationIdentifier.get(), testCase.expected);
        // Falling back to general writes nothing. With "Profiles" stored and simple mode on, the
        // state shows general while the defaults still hold "Profiles".
        EXPECT_EQ(defaults_.stringValue(kLastPane), testCase.storedAfterwards);
        EXPECT_FALSE(state.isAppFrontmost.get());
        EXPECT_EQ(state.requestedSettingsDisclosure.get(), std::nullopt);
    }
}

TEST_F(NavigationStateTest, EveryAssignmentIsStoredButOnlyChangesAreHeard) {
    AppNavigationState state(defaults_);
    int heard = 0;
    // Observing does not itself call the observer: the count is still 1 after the first assignment
    // below. The subscription is kept in a variable so that it lasts through the later
    // assignments.
    const Subscription subscription =
        state.settingsNavigationIdentifier.observe([&](SettingsNavigationIdentifier) { ++heard; });

    state.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::hotkeys);
    EXPECT_EQ(heard, 1);
    // Changes the stored value behind the state's back. If the repeated assignment skipped its
    // write, the key would still read "About" afterwards.
    defaults_.set(kLastPane, PlistValue(std::string("About")));
    state.settingsNavigationIdentifier.set(SettingsNavigationIdentifier::hotkeys);
    EXPECT_EQ(heard, 1) << "the same pane again tells nobody";
    EXPECT_EQ(defaults_.stringValue(kLastPane), "Hotkeys") << "but is written again";

    int disclosures = 0;
    const Subscription disclosureSubscription =
        state.requestedSettingsDisclosure.observe([&](std::optional<SettingsDisclosure>) { ++disclosures; });
    state.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls);
    state.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls);
    EXPECT_EQ(disclosures, 1);
}

}  // namespace
}  // namespace vell
