/*
 * Checks how a menu bar item gets the name shown to the user. A custom name with visible content
 * wins; otherwise the name is derived from the source application, the window's owner or the
 * title. Derived names are also kept in the settings by `refreshResolvedNames`, so that they can
 * still be shown once the application has quit. Both stores are dictionaries in `defaults` keyed
 * by the tag's identifier, and the tests write and read them directly to cover damaged and
 * oversized content.
 */
#include "tests/Vell/Items/MenuBarItemFixture.h"

#include "Vell/Foundation/BundleProperties.h"
#include "Vell/Foundation/Defaults.h"
#include "tests/Support/ResourceBundle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// Serves as a title in the form of a UUID. Ordinary applications' items ignore it, while the
// system items below show it in brackets after the application's name.
constexpr const char* kUUIDText = "0F3C5E1A-9B2D-4C7E-8A61-2D4B6F8E0C13";

// Gives the tests direct access to the two name stores, past the code under test, so that they can
// plant content which that code would not write itself.
class MenuBarItemNameTest : public MenuBarItemTest {
protected:
    void setCustomNames(PlistDictionary names) {
        setDictionary(Defaults::Key::menuBarItemCustomNames, std::move(names));
    }
    void setResolvedNames(PlistDictionary names) {
        setDictionary(Defaults::Key::menuBarItemResolvedNames, std::move(names));
    }
    // Returns the raw value, which lets a test tell a key that was never written (`nullopt`) from
    // an empty or damaged dictionary.
    std::optional<PlistValue> storedResolvedNames() const {
        return defaults.value(Defaults::rawValue(Defaults::Key::menuBarItemResolvedNames));
    }

    // Owned by the application itself, which matters: an item of another application is no spacer
    // of ours whatever its title.
    MenuBarItem ownSpacer() { return itemOf(ownPid(), "Vell.Spacer.1"); }

private:
    void setDictionary(Defaults::Key key, PlistDictionary value) {
        defaults.set(Defaults::rawValue(key), std::move(value));
    }
};

// The automatic name.

TEST_F(MenuBarItemNameTest, DerivedNamesOfSystemAndOrdinaryItems) {
    // Only system items take their name from the title or from a fixed wording. For
    // `com.example.app` the title "Clock" is ignored in favour of the application's name, and the
    // bundle identifier steps in when that name is empty.
    const struct {
        const char* bundleIdentifier;
        const char* applicationName;
        const char* title;
        std::string expected;
    } cases[] = {
        {"com.apple.controlcenter", "Control Center", "HearingDevices", "Hearing"},
        {"com.apple.controlcenter", "Control Center", "FocusModes", "Focus Modes"},
        {"com.apple.controlcenter", "Control Center", "WiFi", "WiFi"},
        {"com.apple.controlcenter", "Control Center", "BentoBox-0", "Control Center"},
        {"com.apple.controlcenter", "Control Center", "BentoBox-1", "BentoBox-1"},
        {"com.apple.controlcenter", "Foo", kUUIDText, std::string("Foo (") + kUUIDText + ")"},
        {"com.apple.systemuiserver", "SystemUIServer", "com.apple.menuextra.TimeMachine", "Time Machine"},
        {"com.apple.systemuiserver", "SystemUIServer", "AirPortWiFi", "Air Port WiFi"},
        {"com.apple.systemuiserver", "Foo", kUUIDText, std::string("Foo (") + kUUIDText + ")"},
        {"com.apple.TextInputMenuAgent", "TextInputMenuAgent", "Item-0", "Text Input"},
        {"com.apple.weather.menu", "WeatherMenu", "Item-0", "Weather"},
        {"com.apple.Passwords.MenuBarExtra", "Passwords", "Item-0", "Passwords"},
        {"com.example.app", "Example", "Clock", "Example"},
        {"com.example.app", "", "Clock", "com.example.app"},
        {"com.example.app", "Foo", kUUIDText, "Foo"},
    };
    for (const auto& [bundleIdentifier, applicationName, title, expected] : cases) {
        SCOPED_TRACE(std::string(bundleIdentifier) + " " + applicationName + " " + title);
        const MenuBarItem item = itemOf(launchApplication(bundleIdentifier, applicationName), title);
        EXPECT_EQ(item.derivedDisplayName(workspace), expected);
        // With no custom name stored, the shown name must equal the derived one.
        EXPECT_EQ(item.displayName(workspace), expected);
    }
}

TEST_F(MenuBarItemNameTest, AnItemWithoutTitleIsNamedByItsApplication) {
    EXPECT_EQ(itemOf(app, std::nullopt).derivedDisplayName(workspace), "Example");
    // With no name, no bundle identifier and no title there is nothing left to show, so a fixed
    // text is used.
    EXPECT_EQ(itemOf(launchApplication("", ""), std::nullopt).derivedDisplayName(workspace), "Menu Bar Item");
}

// Until the item service answers, as before it is trusted on a first launch, no item has a source: each is named
// by its window's owner and title as if the owner were its application, so that the items read apart.
TEST_F(MenuBarItemNameTest, AnItemWithoutRunningSourceIsNamedByItsWindowsOwnerAndTitle) {
    // The owner's name wins for an ordinary application, even when a title exists. Control
    // Center's windows use the title instead, as its name would make them all look alike. A title
    // also serves when the owner is no running application.
    const struct {
        const char* scene;
        ProcessID owner;
        std::optional<std::string> title;
        std::optional<ProcessID> source;
        const char* expected;
    } cases[] = {
        {"an application's own item", app, "Clock", std::nullopt, "Example"},
        {"one whose source has quit", app, "Clock", kNoProcess, "Example"},
        {"an application's item without a title", app, std::nullopt, std::nullopt, "Example"},
        {"a Control Center module", controlCenter, "FocusModes", std::nullopt, "Focus Modes"},
        {"Control Center's own group", controlCenter, "BentoBox-0", std::nullopt, "Control Center"},
        {"a slot Control Center hosts", controlCenter, "Item-1", std::nullopt, "Item-1"},
        {"a window of no application", kNoProcess, "Status", std::nullopt, "Status"},
        {"a window of no application without a title", kNoProcess, std::nullopt, std::nullopt, "Menu Bar Item"},
    };
    for (const auto& [scene, owner, title, source, expected] : cases) {
        SCOPED_TRACE(scene);
        // The source is passed separately from the window's owner, so a missing or ended source
        // can be combined with an owner that still runs.
        EXPECT_EQ(reader.resolved(windowRecord(owner, title), source).derivedDisplayName(workspace), expected);
    }
}

// A name that occurs once stays as it is; a name shared by several items gets the identifier added
// to each of them.
TEST_F(MenuBarItemNameTest, ItemsOfOneListReadAlikeOnlyWithOneIdentifier) {
    const sim::Pid monitor = launchApplication("com.bjango.istatmenus", "iStat Menus");
    MenuBarItem again = itemOf(monitor, "CPU");
    // The index is set by hand because items made here one at a time are not numbered against each
    // other. It gives this item the identifier `com.bjango.istatmenus:CPU:1`, apart from the first
    // "CPU".
    again.tag.instanceIndex = 1;
    const std::vector<MenuBarItem> items{itemOf(monitor, "CPU"), itemOf(app, "Clock"), itemOf(monitor, "Memory"),
                                         again, itemOf(monitor, "CPU")};
    // Four items are named "iStat Menus", so all four get their identifier, while "Example" stays
    // short. The result has one entry per item in the order given, and the last equals the first
    // because both have the same identifier.
    EXPECT_THAT(MenuBarItem::distinctDisplayNames(items, workspace),
                ElementsAre("iStat Menus \u2014 com.bjango.istatmenus:CPU", "Example",
                            "iStat Menus \u2014 com.bjango.istatmenus:Memory",
                            "iStat Menus \u2014 com.bjango.istatmenus:CPU:1",
                            "iStat Menus \u2014 com.bjango.istatmenus:CPU"))
        << "the last is the first item again";
    EXPECT_TRUE(MenuBarItem::distinctDisplayNames({}, workspace).empty());
}

TEST_F(MenuBarItemNameTest, DividersCarryTheApplicationsName) {
    const MenuBarItem divider = itemOf(ownPid(), "Vell.ControlItem.Hidden");
    // The expected name is read from the main bundle, so the test does not depend on what the test
    // program is called.
    EXPECT_EQ(divider.derivedDisplayName(workspace), displayName(Bundle::main()));
}

// The user's names.

TEST_F(MenuBarItemNameTest, CustomNamesWithSomethingBesidesBlanksAndTabsWinAsStored) {
    // `customName` reports the stored text untouched, and only `displayName` judges whether it is
    // usable. Spaces and tabs alone do not count, but a line break does, and blanks around a
    // usable name are kept.
    const MenuBarItem item = itemOf(app, "Clock");
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Alarm", "Alarm"},
        {" Alarm ", " Alarm "},
        {"   ", "Example"},
        {" \t ", "Example"},
        {"", "Example"},
        {"\n", "\n"},
    };
    for (const auto& [stored, shown] : cases) {
        SCOPED_TRACE(stored);
        setCustomNames({{"com.example.app:Clock", std::string(stored)}});
        EXPECT_EQ(item.customName(), stored);
        EXPECT_EQ(item.displayName(workspace), shown);
    }
}

TEST_F(MenuBarItemNameTest, CustomNamesAreLookedUpByTheExactIdentifier) {
    // Both items have the same title; the index 1 adds ":1" to the identifier, which selects the
    // second entry. An entry for the first item does not stand in for later instances.
    MenuBarItem second = itemOf(app, "Clock");
    second.tag.instanceIndex = 1;
    setCustomNames({{"com.example.app:Clock", "First"}, {"com.example.app:Clock:1", "Second"}});
    EXPECT_EQ(itemOf(app, "Clock").displayName(workspace), "First");
    EXPECT_EQ(second.displayName(workspace), "Second");
    // The lookup is case-sensitive: "clock" does not find the entry of "Clock".
    EXPECT_EQ(itemOf(app, "clock").customName(), std::nullopt);
}

TEST_F(MenuBarItemNameTest, OneNonTextValueSwitchesOffEveryCustomName) {
    // The entry for "Clock" is valid text, but the number beside it makes the whole dictionary
    // unusable, so the item falls back to its derived name.
    setCustomNames({{"com.example.app:Clock", std::string("Alarm")}, {"com.example.app:Other", std::int64_t{5}}});
    EXPECT_EQ(itemOf(app, "Clock").customName(), std::nullopt);
    EXPECT_EQ(itemOf(app, "Clock").displayName(workspace), "Example");
}

TEST_F(MenuBarItemNameTest, TheApplicationsSpacersAreSpacersUnlessTheUserNamedThem) {
    const MenuBarItem spacer = ownSpacer();
    EXPECT_EQ(spacer.displayName(workspace), "Spacer");
    // A blank custom name counts as none here too, so the item goes back to "Spacer" and not to
    // the application's name.
    setCustomNames({{spacer.tag.tagIdentifier(), std::string("  ")}});
    EXPECT_EQ(spacer.displayName(workspace), "Spacer");
    setCustomNames({{spacer.tag.tagIdentifier(), std::string("Gap")}});
    EXPECT_EQ(spacer.displayName(workspace), "Gap");
    // The description starts with the shown name, so it follows a custom name as well.
    EXPECT_EQ(spacer.description(workspace), "Gap (" + spacer.tag.description() + ")");
}

// Resolved names.

TEST_F(MenuBarItemNameTest, OnlyNamedNonSlotNonDividerItemsAreEligible) {
    // A resolved name is stored under the item's identifier, so that identifier must belong to a
    // known application. Control Center's "Item-3" is a mere slot, and items without a usable
    // bundle identifier have nothing lasting to be stored under.
    const struct {
        const char* scene;
        MenuBarItem item;
        bool eligible;
    } cases[] = {
        {"application item", itemOf(app, "Clock"), true},
        {"Control Center module", itemOf(controlCenter, "WiFi"), true},
        {"Control Center slot", itemOf(controlCenter, "Item-3"), false},
        {"own spacer", ownSpacer(), true},
        {"own divider", itemOf(ownPid(), "Vell.ControlItem.Hidden"), false},
        {"another application's spacer", itemOf(app, "Other.Spacer.1"), false},
        {"UUID namespace", reader.resolved(windowRecord(kNoProcess, "Item-0"), std::nullopt), false},
        {"empty namespace", itemOf(launchApplication("", ""), "Item-0"), false},
    };
    for (const auto& [scene, item, eligible] : cases) {
        SCOPED_TRACE(scene);
        EXPECT_EQ(item.isEligibleForResolvedName(), eligible);
    }
}

TEST_F(MenuBarItemNameTest, TheNameDerivedWhileTheApplicationRanOutlivesIt) {
    const sim::Pid source = launchApplication("com.example.weather", "Weather Station");
    // The window is Control Center's, but the source decides the namespace, so the entry is kept
    // under `com.example.weather:Item-4`. The same kind of title under Control Center's own
    // namespace, as in `slot`, is not stored.
    const MenuBarItem item = reader.resolved(windowRecord(controlCenter, "Item-4"), source);
    const MenuBarItem slot = itemOf(controlCenter, "Item-3");
    MenuBarItem::refreshResolvedNames(std::vector{item, slot}, workspace);
    // Comparing the whole dictionary also shows that nothing was written for the slot.
    EXPECT_EQ(storedResolvedNames(), PlistValue(PlistDictionary{{"com.example.weather:Item-4", "Weather Station"}}));

    // The refresh has to come before this, since the name can only be derived while the
    // application runs. From here on it is read back from the store.
    world.quit(source);
    EXPECT_EQ(item.resolvedName(), "Weather Station");
    EXPECT_EQ(item.derivedDisplayName(workspace), "Weather Station");

    // Refreshes while the application is gone leave its name alone.
    MenuBarItem::refreshResolvedNames(std::vector{item}, workspace);
    EXPECT_EQ(item.resolvedName(), "Weather Station");
}

// Such a name was once written into a file that then could not be read, and every setting went with it.
TEST_F(MenuBarItemNameTest, ANameThatIsNotUtf8IsNotStoredAndCostsNoOtherSetting) {
    // A setting unrelated to names, used below to see that the others survive.
    defaults.set("Other", 1);
    // A lone byte 0xE9 at the end is not valid UTF-8: it announces a sequence of three bytes, and
    // the two that should follow are absent.
    const sim::Pid source = launchApplication("com.example.cafe", "Caf\xe9");
    const MenuBarItem item = reader.resolved(windowRecord(controlCenter, "Item-4"), source);
    EXPECT_NO_THROW(MenuBarItem::refreshResolvedNames(std::vector{item}, workspace));
    // The name is left out without an error, and as it was the only one, the key is not created at
    // all.
    EXPECT_EQ(storedResolvedNames(), std::nullopt);
    EXPECT_EQ(defaults.integerValue("Other"), 1);
}

TEST_F(MenuBarItemNameTest, ItemsWhoseTitlesDifferOnlyInChangingNumbersShareOneEntry) {
    const sim::Pid monitor = launchApplication("com.bjango.istatmenus.status", "iStat Menus");
    // The changing number is replaced in the key, so "CPU 12%" and "CPU 87%" both become "CPU #%".
    // Without that, each new reading would add another entry. A number such as the one in "Item-4"
    // stays, because it tells items apart.
    MenuBarItem::refreshResolvedNames(std::vector{itemOf(monitor, "CPU 12%")}, workspace);
    // No source is given, so the name found must come from the entry stored for the earlier title.
    const MenuBarItem later = reader.resolved(windowRecord(monitor, "CPU 87%"), std::nullopt);
    EXPECT_EQ(later.resolvedName(), "iStat Menus");
    EXPECT_EQ(storedResolvedNames(),
              PlistValue(PlistDictionary{{"com.bjango.istatmenus.status:CPU #%", "iStat Menus"}}));
}

TEST_F(MenuBarItemNameTest, IneligibleItemsAreNeitherStoredNorLookedUp) {
    const MenuBarItem slot = itemOf(controlCenter, "Item-3");
    // An entry is planted under the slot's exact identifier, so the missing result below is due to
    // the eligibility check and not to an absent key.
    setResolvedNames({{slot.tag.tagIdentifier(), "Stored"}});
    EXPECT_EQ(slot.resolvedName(), std::nullopt);
}

TEST_F(MenuBarItemNameTest, ARefreshThatChangesNothingWritesNothing) {
    const ResourceBundle bundle("com.example.quiet");
    // No name and no bundle identifier, but a real bundle path: the derived name then comes out as
    // an empty string instead of "Menu Bar Item".
    const sim::Pid nameless = launchApplication("", "", bundle.path().string());
    const MenuBarItem emptyName = itemOf(nameless, "");
    // The rest of the test relies on this name being empty, so it stops here if that changes.
    ASSERT_EQ(emptyName.derivedDisplayName(workspace), "");
    // One item has an empty name and the other is not eligible, so there is nothing to keep and
    // the key must stay absent.
    MenuBarItem::refreshResolvedNames(std::vector{emptyName, itemOf(controlCenter, "Item-3")}, workspace);
    EXPECT_EQ(storedResolvedNames(), std::nullopt);

    // A damaged store reads as empty and is only replaced once there is a name to keep.
    setResolvedNames({{"com.example.app:Clock", std::int64_t{1}}});
    EXPECT_EQ(itemOf(app, "Clock").resolvedName(), std::nullopt);
    MenuBarItem::refreshResolvedNames(std::vector{emptyName}, workspace);
    // The damaged value is still there: with no name to keep, the refresh does not write, not even
    // to tidy up.
    EXPECT_EQ(storedResolvedNames(), PlistValue(PlistDictionary{{"com.example.app:Clock", std::int64_t{1}}}));
    // Now there is a name, so the damaged dictionary is replaced as a whole.
    MenuBarItem::refreshResolvedNames(std::vector{itemOf(app, "Clock")}, workspace);
    EXPECT_EQ(storedResolvedNames(), PlistValue(PlistDictionary{{"com.example.app:Clock", "Example"}}));
}

TEST_F(MenuBarItemNameTest, AStoreGrownPast512KeepsOnlyTheCurrentItems) {
    // The keys belong to an application that none of the current items come from, so pruning may
    // drop each of them.
    const auto storeOf = [](int count) {
        PlistDictionary names;
        for (int entry = 0; entry < count; ++entry) names.emplace("com.example.old:" + std::to_string(entry), "Old");
        return names;
    };
    std::vector<MenuBarItem> items;
    PlistDictionary current;
    for (int index = 0; index < 10; ++index) {
        // These titles keep their numbers in the identifier, so the ten items give ten separate
        // entries.
        items.push_back(itemOf(app, "Item-" + std::to_string(index)));
        current.emplace("com.example.app:Item-" + std::to_string(index), "Example");
    }
    // A current item without a name still keeps its entry.
    items.push_back(reader.resolved(windowRecord(app, "Kept"), std::nullopt));
    // Must match the text planted in `overfull` below: the refresh has no new name for this item
    // and can only carry the old one over.
    current.emplace("com.example.app:Kept", "Kept before");

    // Exactly 512 entries are still within the limit, so nothing is dropped even though no item is
    // current.
    PlistDictionary full = storeOf(512);
    setResolvedNames(full);
    MenuBarItem::refreshResolvedNames({}, workspace);
    EXPECT_EQ(storedResolvedNames(), PlistValue(full));

    // With the "Kept" entry the store holds 513 and the ten new names would bring it to 523. That
    // is over the limit, so the 512 old entries go and the 11 current ones remain.
    PlistDictionary overfull = storeOf(512);
    overfull.emplace("com.example.app:Kept", "Kept before");
    setResolvedNames(std::move(overfull));
    MenuBarItem::refreshResolvedNames(items, workspace);
    EXPECT_EQ(storedResolvedNames(), PlistValue(current));

    // One entry over the limit is enough, and pruning happens even without any current item. What
    // remains is an empty dictionary, not a missing key.
    setResolvedNames(storeOf(513));
    MenuBarItem::refreshResolvedNames({}, workspace);
    EXPECT_EQ(storedResolvedNames(), PlistValue(PlistDictionary{}));
}

}  // namespace
}  // namespace vell::test
