/*
 * Drives the hotkeys settings pane and its menu bar item list on a simulated Mac and reads the
 * result back from their widgets. A test puts state into the fixture's observables, item cache and
 * section stub, builds a pane or a list over it, lets the views settle, and then compares headers,
 * accessible names, labels or colours. The rule for which items get a row, and in what order, is
 * checked apart from the widgets through buildItemHotkeyRows. Views are replaced after a change
 * and not at once, so whatever looks at them has to call settleViews first.
 */
#include "Platform/PlatformBinding.h"
#include "Vell/ImageCache/MenuBarItemImageCache.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "Vell/UI/Kit/HotkeyRecorder.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/HotkeysSettingsPane.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/UI/Support/FilledItemCache.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QToolButton>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Section = MenuBarSectionName;
using ItemHotkeys = std::map<std::string, std::shared_ptr<Hotkey>>;

const KeyCombination kPaneCommandK{{40}, Modifiers::command};

// The tag's identifier comes out as bundle and title joined by a colon, so ("com.example.a", "A")
// answers to the key "com.example.a:A" in the hotkey maps below.
MenuBarItemTag paneItemTag(const char* bundle, const char* title) {
    return {MenuBarItemTag::Namespace::string(bundle), title, std::nullopt, 0};
}

// Whether a combination is set decides the row of an item that is not in the bar: with one it is
// listed, without one it is left out. A live item is listed either way.
std::shared_ptr<Hotkey> itemHotkey(bool withCombination) {
    return Hotkey::make(withCombination ? std::optional(kPaneCommandK) : std::nullopt, HotkeyAction::openMenuBarItem);
}

// The widgets of that kind inside `parent`: the kit's views carry no meta-object of their own to find them by.
template <class Widget>
std::vector<const Widget*> paneWidgetsIn(const QWidget& parent) {
    // The search goes through all descendants, so a recorder nested deep in a section is found
    // too, while `parent` itself is not. The expected lists below rely on the order in which the
    // children are found.
    std::vector<const Widget*> found;
    for (const QWidget* child : parent.findChildren<QWidget*>()) {
        if (const auto* widget = dynamic_cast<const Widget*>(child)) found.push_back(widget);
    }
    return found;
}

// The sections as the pane asks after them: enabled as the test says.
class PaneSections final : public SectionControl {
public:
    // A plain look into the set, which announces nothing when it changes, so a test fills
    // `enabled` before it builds the pane.
    bool isEnabled(MenuBarSectionName name) const override { return enabled.contains(name); }
    bool isHidden(MenuBarSectionName) const override { return true; }
    // No section has a hotkey object here, yet the pane is expected to show a labelled recorder
    // for each enabled section that can be toggled.
    std::shared_ptr<Hotkey> hotkey(MenuBarSectionName) const override { return nullptr; }
    bool isAnySectionShown() const override { return false; }
    void show(MenuBarSectionName, bool) override {}
    void hide(MenuBarSectionName) override {}
    void toggle(MenuBarSectionName, bool) override {}

    // The visible section never brings a recorder of its own: with it alone the "Menu Bar
    // Sections" part holds just its header.
    std::set<MenuBarSectionName> enabled{Section::visible, Section::hidden};
};

// On the simulated MacBook with the hotkeys settings, sections, items, pictures and profiles of the test's own.
class HotkeysPaneTest : public sim::test::SimulatedMacTest {
protected:
    // What changed shows on the turn after it, and the views it replaced go once that is over.
    void settleViews() {
        // Handling one event can post further work, in Qt's queue or in the simulation, so the two
        // are run in turn for several rounds.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
        // Outside a running event loop processEvents leaves deleteLater() requests waiting. They
        // are sent by hand here, or replaced views could still be found and counted by the tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Used for the pane's list and for a list built alone, so both follow the same observables and
    // a later set() on the fixture reaches them.
    MenuBarItemHotkeyList::Dependencies listDependencies() {
        return {.itemHotkeys = itemHotkeys, .itemCache = items, .workspace = platform.workspace(), .imageCache = images,
                .defaults = defaults, .events = platform.events(), .keyboard = platform.keyboard(), .sound = platform.systemSound()};
    }
    std::unique_ptr<HotkeysSettingsPane> makePane() {
        return std::make_unique<HotkeysSettingsPane>(HotkeysPaneDependencies{
            .settings = hotkeys, .sections = sections, .itemList = listDependencies(), .profiles = profiles,
            .profileHotkeys = profileHotkeys});
    }
    // Each section's header, then the labels of its recorders.
    static std::vector<std::vector<std::string>> sectionsOf(const QWidget& pane) {
        // A section without recorders comes out as its header alone, for example {"Profiles"}.
        // Recorders with an empty accessible name are passed over.
        std::vector<std::vector<std::string>> shown;
        for (const ZelSection* section : paneWidgetsIn<ZelSection>(pane)) {
            const auto* header = qobject_cast<const QLabel*>(section->header());
            // A header that is no label becomes "?", which fails the comparison with readable text
            // where a null pointer would end the run.
            std::vector<std::string> texts{header ? header->text().toStdString() : "?"};
            for (const HotkeyRecorder* recorder : paneWidgetsIn<HotkeyRecorder>(*section)) {
                if (!recorder->accessibleName().isEmpty()) texts.push_back(recorder->accessibleName().toStdString());
            }
            shown.push_back(std::move(texts));
        }
        return shown;
    }
    // The counter supplies the last digit of the id, so the first profile ends in 1 and the second
    // in 2, and two profiles named "Work" still differ. From the tenth call in one test the text
    // would be a character too long for a UUID.
    ProfileMetadata profile(const char* name) const {
        ProfileMetadata made{
            .id = UUID::parse("00000000-0000-0000-0000-00000000000" + std::to_string(++profileCount)).value(),
            .name = name,
            .createdAt = {},
            .modifiedAt = {}};
        return made;
    }

    // Members are built in the order they are declared: the application has to exist before any
    // widget, and the fresh defaults before the reference to them and the settings that use it.
    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    HotkeysSettings hotkeys{platform.hotKeys(), defaults};
    PaneSections sections;
    FilledItemCache items;
    MenuBarItemImageCache images;
    Observable<ItemHotkeys> itemHotkeys{{}};
    Observable<std::vector<ProfileMetadata>> profiles{{}};
    Observable<std::map<UUID, std::shared_ptr<Hotkey>>> profileHotkeys{{}};
    // Mutable because profile() is const and still has to count.
    mutable int profileCount = 0;
};

TEST_F(HotkeysPaneTest, TheRowsListLiveItemsBySectionFromTheLastThenStoredHotkeysOfAbsentItemsByName) {
    // Read from the last, the visible section gives D, B, the control item and A, and the hidden
    // one A and C. D has no hotkey entry, B has no source, the control item gets no row and A
    // counts once, which leaves A and then C as the live rows.
    const MenuBarItem a = itemWithTag(paneItemTag("com.example.a", "A"));
    // Without a source the item does not count as live although it sits in the bar. Its row comes
    // from the stored hotkey instead, and only because that one has a combination.
    const MenuBarItem withoutSource = itemWithTag(paneItemTag("com.example.b", "B"), std::nullopt);
    const MenuBarItem c = itemWithTag(paneItemTag("com.example.c", "C"));
    const MenuBarItem d = itemWithTag(paneItemTag("com.example.d", "D"));
    const MenuBarItem control = itemWithTag(MenuBarItemTag::hiddenControlItem());
    const std::map<Section, std::vector<MenuBarItem>> storage{
        {Section::visible, {a, control, withoutSource, d}}, {Section::hidden, {c, a}}};
    // The stored keys cover the splitting and the order. "Title:with:colons" yields the name
    // "Title", and a key without a colon serves as both name and bundle. Upper and lower case sort
    // together, so "nocolons" precedes "Title"; among equals "Zebra" comes before "zebra", and two
    // "Zebra" rows go by bundle. "Unset" has no combination and gets no row.
    const ItemHotkeys hotkeysByItem{
        {"com.example.a:A", itemHotkey(false)},
        {"com.example.b:B", itemHotkey(true)},
        {"com.example.c:C", itemHotkey(false)},
        {control.tag.tagIdentifier(), itemHotkey(false)},
        {"com.gone.app:Weather", itemHotkey(true)},
        {"com.gone.app:zebra", itemHotkey(true)},
        {"com.gone.app:Zebra", itemHotkey(true)},
        {"com.gone.other:Zebra", itemHotkey(true)},
        {"com.gone.app:Title:with:colons", itemHotkey(true)},
        {"nocolons", itemHotkey(true)},
        {"com.gone.app:Unset", itemHotkey(false)},
    };
    // Puts a row into one string, with "|live" at the end only if it carries an item, so a single
    // comparison covers id, name, bundle, liveness and order.
    const auto names = [](const std::vector<MenuBarItemHotkeyRow>& rows) {
        std::vector<std::string> shown;
        for (const auto& row : rows) shown.push_back(row.id + "|" + row.name + "|" + row.bundle + (row.item ? "|live" : ""));
        return shown;
    };
    // Custom names rename absent items before sorting: "Weather" as "Accu" moves ahead of "B". An
    // empty custom name is ignored, so "nocolons" keeps its own. One number among the values
    // discards the whole dictionary, and "Weather" is back under its stored name and in its old
    // place.
    const struct {
        const char* what;
        std::optional<PlistValue> customNames;
        std::vector<std::string> rows;
    } cases[] = {
        {"no custom names",
         std::nullopt,
         {"com.example.a:A|" + a.displayName(platform.workspace()) + "|com.example.a|live", "com.example.c:C|" + c.displayName(platform.workspace()) + "|com.example.c|live", "com.example.b:B|B|com.example.b",
          "nocolons|nocolons|nocolons", "com.gone.app:Title:with:colons|Title|com.gone.app",
          "com.gone.app:Weather|Weather|com.gone.app", "com.gone.app:Zebra|Zebra|com.gone.app",
          "com.gone.other:Zebra|Zebra|com.gone.other", "com.gone.app:zebra|zebra|com.gone.app"}},
        {"a custom name for an absent item",
         PlistValue(PlistDictionary{{"com.gone.app:Weather", PlistValue(std::string("Accu"))},
                                    {"nocolons", PlistValue(std::string())}}),
         {"com.example.a:A|" + a.displayName(platform.workspace()) + "|com.example.a|live", "com.example.c:C|" + c.displayName(platform.workspace()) + "|com.example.c|live",
          "com.gone.app:Weather|Accu|com.gone.app", "com.example.b:B|B|com.example.b",
          "nocolons|nocolons|nocolons", "com.gone.app:Title:with:colons|Title|com.gone.app",
          "com.gone.app:Zebra|Zebra|com.gone.app", "com.gone.other:Zebra|Zebra|com.gone.other",
          "com.gone.app:zebra|zebra|com.gone.app"}},
        {"a value that is no text voids them all",
         PlistValue(PlistDictionary{{"com.gone.app:Weather", PlistValue(std::string("Accu"))},
                                    {"com.gone.app:zebra", PlistValue(std::int64_t{3})}}),
         {"com.example.a:A|" + a.displayName(platform.workspace()) + "|com.example.a|live", "com.example.c:C|" + c.displayName(platform.workspace()) + "|com.example.c|live", "com.example.b:B|B|com.example.b",
          "nocolons|nocolons|nocolons", "com.gone.app:Title:with:colons|Title|com.gone.app",
          "com.gone.app:Weather|Weather|com.gone.app", "com.gone.app:Zebra|Zebra|com.gone.app",
          "com.gone.other:Zebra|Zebra|com.gone.other", "com.gone.app:zebra|zebra|com.gone.app"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_THAT(names(buildItemHotkeyRows(storage, hotkeysByItem, testCase.customNames, platform.workspace())),
                    ElementsAreArray(testCase.rows))
            << testCase.what;
    }
    // Custom names that are no dictionary at all have to be tolerated as well, and nothing stored
    // gives no rows.
    EXPECT_THAT(buildItemHotkeyRows({}, {}, PlistValue(std::string("not a dictionary")), platform.workspace()), ::testing::IsEmpty());
}

TEST_F(HotkeysPaneTest, ItsSectionsFollowTheEnabledSectionsAndTheProfilesWithTheirHotkeys) {
    const ProfileMetadata work = profile("Work");
    const ProfileMetadata home = profile("Home");
    const ProfileMetadata twin = profile("Work");
    // The "Profiles" section depends on there being profiles, its rows on their hotkeys: "Home"
    // without a hotkey leaves the bare header, and an empty list removes the section.
    const struct {
        const char* what;
        std::set<Section> enabled;
        std::vector<ProfileMetadata> profiles;
        std::vector<UUID> withHotkeys;
        std::vector<std::vector<std::string>> sections;
    } cases[] = {
        {"the hidden section alone, no profiles",
         {Section::visible, Section::hidden},
         {},
         {},
         {{"Menu Bar Sections", "Toggle the hidden section"},
          {"Menu Bar Items", "Search menu bar items"},
          {"Other", "Enable the Vell Bar", "Toggle application menus", "Toggle automatic rehiding", "Toggle zen mode"}}},
        {"no section enabled: the section stands empty; a profile without a hotkey has no row",
         {Section::visible},
         {home},
         {},
         {{"Menu Bar Sections"},
          {"Menu Bar Items", "Search menu bar items"},
          {"Profiles"},
          {"Other", "Enable the Vell Bar", "Toggle application menus", "Toggle automatic rehiding", "Toggle zen mode"}}},
        {"both sections; two profiles of one name get two rows in the list's order",
         {Section::visible, Section::hidden, Section::alwaysHidden},
         {work, home, twin},
         {twin.id, work.id},
         {{"Menu Bar Sections", "Toggle the hidden section", "Toggle the always-hidden section"},
          {"Menu Bar Items", "Search menu bar items"},
          {"Profiles", "Work", "Work"},
          {"Other", "Enable the Vell Bar", "Toggle application menus", "Toggle automatic rehiding", "Toggle zen mode"}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // The fixture outlives the cases, so each one sets all three inputs again, and does so
        // before its own pane is built.
        sections.enabled = testCase.enabled;
        profiles.set(testCase.profiles);
        std::map<UUID, std::shared_ptr<Hotkey>> byProfile;
        // A profile's hotkey needs no combination to earn its row, unlike that of an absent item.
        for (const UUID& id : testCase.withHotkeys) byProfile.emplace(id, Hotkey::make(std::nullopt, HotkeyAction::profileApply));
        profileHotkeys.set(byProfile);
        const auto pane = makePane();
        settleViews();
        EXPECT_THAT(sectionsOf(*pane), ElementsAreArray(testCase.sections));
    }
}

TEST_F(HotkeysPaneTest, TheProfilesSectionFollowsTheProfilesAsTheyChange) {
    const auto pane = makePane();
    settleViews();
    // Without profiles there are three: the menu bar sections, the menu bar items and "Other".
    EXPECT_EQ(sectionsOf(*pane).size(), 3u);
    const ProfileMetadata work = profile("Work");
    // Both observables change before one settling, so the pane is judged only once the profile and
    // its hotkey are there.
    profileHotkeys.set({{work.id, Hotkey::make(std::nullopt, HotkeyAction::profileApply)}});
    profiles.set({work});
    settleViews();
    // Index 2 because the profiles stand between the menu bar items and "Other".
    EXPECT_THAT(sectionsOf(*pane)[2], ElementsAre("Profiles", "Work"));
    // The hotkey stays in its map. The section still goes, as it follows the list of profiles.
    profiles.set({});
    settleViews();
    EXPECT_EQ(sectionsOf(*pane).size(), 3u);
}

TEST_F(HotkeysPaneTest, TheItemListKeepsPicturesLiveWhileOpenAndRebuildsOnEachChangeOfItemsOrHotkeys) {
    // Raised beforehand so that the check after construction proves the new list lowers the flag
    // itself.
    images.setItemHotkeyListExpanded(true);
    auto list = std::make_unique<MenuBarItemHotkeyList>(listDependencies());
    EXPECT_FALSE(images.isItemHotkeyListExpanded()) << "closed at first";
    // The list is never shown on screen, so isVisible() would be false in any case. isVisibleTo()
    // tells whether the content would appear along with the list.
    EXPECT_FALSE(list->findChild<QWidget*>("itemHotkeyListContent")->isVisibleTo(list.get()));
    EXPECT_EQ(list->findChild<QToolButton*>("itemHotkeyListDisclosure")->text(), "Open menu bar items");
    list->setExpanded(true);
    settleViews();
    EXPECT_TRUE(images.isItemHotkeyListExpanded());
    ASSERT_NE(list->findChild<QLabel*>("itemHotkeyListEmpty"), nullptr);
    EXPECT_EQ(list->findChild<QLabel*>("itemHotkeyListEmpty")->text(), "No menu bar items available");

    const MenuBarItem a = itemWithTag(paneItemTag("com.example.a", "A"));
    // A hotkey without a combination for an item outside the bar, so no row may come of it until
    // the cache is filled below.
    itemHotkeys.set({{"com.example.a:A", itemHotkey(false)}});
    settleViews();
    EXPECT_THAT(list->rows(), ::testing::IsEmpty()) << "A is not in the bar yet";
    items.fill({{Section::visible, {a}}});
    settleViews();
    ASSERT_EQ(list->rows().size(), 1u);
    EXPECT_TRUE(list->rows().front().item.has_value());
    EXPECT_EQ(paneWidgetsIn<HotkeyRecorder>(*list).size(), 1u);
    // The second key belongs to no item in the bar but has a combination, so it adds a row without
    // an item.
    itemHotkeys.set({{"com.example.a:A", itemHotkey(false)}, {"com.gone:Clock", itemHotkey(true)}});
    settleViews();
    EXPECT_EQ(list->rows().size(), 2u);
    const auto shownNames = list->findChildren<QLabel*>("itemHotkeyName");
    ASSERT_EQ(shownNames.size(), 2);
    // Asks the palette for the colour the label writes in, which needs no rendering.
    const auto drawn = [](const QLabel& name) { return name.palette().color(name.foregroundRole()); };
    EXPECT_NE(drawn(*shownNames[0]), drawn(*shownNames[1])) << "the absent item's name steps back";

    // The flag has to follow opening and closing at once; nothing settles between these steps.
    list->setExpanded(false);
    EXPECT_FALSE(images.isItemHotkeyListExpanded());
    list->setExpanded(true);
    EXPECT_TRUE(images.isItemHotkeyListExpanded());
    // Destroyed while still open, so lowering the flag is up to the destructor.
    list.reset();
    EXPECT_FALSE(images.isItemHotkeyListExpanded()) << "leaving the pane lets the pictures rest";
    settleViews();  // the capture asked for last ends, cancelled with the list
}

// The placeholder of an item without a picture takes its window's appearance at each switch: drawn once, it stayed
// near black on the dark window.
TEST_F(HotkeysPaneTest, AnItemsPlaceholderTakesItsWindowsAppearanceAtEachSwitch) {
    QWidget window;
    window.setPalette(windowPalette(SystemAppearance::light));
    auto* list = new MenuBarItemHotkeyList(listDependencies(), &window);
    list->setExpanded(true);
    items.fill({{Section::visible, {itemWithTag(paneItemTag("com.example.a", "A"))}}});
    itemHotkeys.set({{"com.example.a:A", itemHotkey(false)}, {"com.gone:Clock", itemHotkey(true)}});
    settleViews();
    // The labels are fetched once and kept through all switches, so it is these same labels that
    // must redraw and not fresh ones built in their place.
    const auto pictures = list->findChildren<QLabel*>("itemHotkeyPicture");
    ASSERT_EQ(pictures.size(), 2) << "the item in the bar without a picture, and the absent one";
    // The window starts out light, so dark, light, dark is a real change each time and covers both
    // directions.
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        window.setPalette(windowPalette(shown));
        for (const QLabel* picture : pictures) {
            // Ink above 160 counts as light: a value of 200 passes on the dark window and fails on
            // the light one. Nothing settles after setPalette, so the redraw has to happen within
            // that call.
            const int ink = inkLightness(picture->pixmap().toImage());
            EXPECT_EQ(ink > 160, dark) << ink;
        }
    }
    // Deleted ahead of its parent window so that work it still has pending can end in the settling
    // below, while the fixture is alive. Qt takes it off the window's children, so it is not
    // deleted twice.
    delete list;
    settleViews();
}

}  // namespace
}  // namespace vell::test
