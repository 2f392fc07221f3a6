/*
 * Drives the search panel's content model on a simulated desktop and a host that records what it
 * is asked. Tests arrange the managed items and settings, build a model over the fixture's panel,
 * and then read the rows and selection back from the panel's own model, where a query, a rename or
 * a new item cache is also fed in. Names come from a shared display name cache, so a changed
 * custom name shows only after that cache has been emptied. The later tests choose an item and
 * follow the panel's closing, the activation and the pointer in virtual time.
 */
#include "Platform/Screens/Screens.h"
#include "Vell/Search/MenuBarSearchContentModel.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Vell/Search/SearchPanelTestSupport.h"

#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Section = MenuBarSectionName;

// The panel set up on the recording host and open on the MacBook, and the content's model made without a display,
// its rows without views.
class MenuBarSearchContentModelTest : public SearchPanelFixture {
protected:
    MenuBarSearchContentModelTest() {
        panel.setUp(host);
        manageSections({{Section::visible, {item("Clock", 71), item("Vell.Spacer.Divider", 70), item("Wi-Fi", 72)}},
                        {Section::hidden, {item("Bluetooth", 73), item("Battery", 74)}},
                        {Section::alwaysHidden, {item("Dropbox", 75)}}});
    }

    static MenuBarItem item(const std::string& title, WindowID window) {
        MenuBarItem made = searchPanelTestItem(title, window);
        // A spacer title must give a control item tag, since the list tests rely on such an item
        // being filtered out. The check here reports a broken premise at its source and not as a
        // puzzling extra row.
        if (title.find(".Spacer.") != std::string::npos) {
            EXPECT_TRUE(made.tag.isControlItem());
        }
        return made;
    }
    void manageSections(std::map<Section, std::vector<MenuBarItem>> sections) { manageNamed(std::move(sections)); }
    // Replaces the fixture's model. The new one is built before the old one is destroyed, so both
    // exist for a moment over the same panel, and a reference returned earlier dangles afterwards.
    MenuBarSearchContentModel& makeContent() {
        content = std::make_unique<MenuBarSearchContentModel>(
            MenuBarSearchContentModel::Dependencies{.panel = panel, .host = host,
                                                    .windowServer = platform.windowServer(),
                                                    .workspace = platform.workspace(),
                                                    .screens = platform.screens(), .system = platform.host(),
                                                    .displayID = builtIn},
            MenuBarSearchContentModel::RowViews{});
        return *content;
    }
    // Each row as "# section" or the item's title, in display order.
    std::vector<std::string> shownRows() const {
        std::vector<std::string> rows;
        // A row is either a header or an item, so when headerSection gives null, itemRow can be
        // dereferenced. Items read as their tag's title, not as the custom name a search may have
        // matched.
        for (const auto& row : panel.model.displayedItems.get()) {
            if (const Section* header = row.id.headerSection()) {
                rows.push_back("# " + std::string(rawValue(*header)));
            } else {
                rows.push_back(row.id.itemRow()->tag.title);
            }
        }
        return rows;
    }
    // Tells the three outcomes apart: no selection, an item's title, or "a header", a text no
    // expected title uses, so a selected header fails the comparison.
    std::string selectedTitle() const {
        const auto selection = panel.model.selection.get();
        if (!selection) return "none";
        return selection->itemRow() ? selection->itemRow()->tag.title : "a header";
    }
    MenuBarItem managed(const std::string& title) const {
        for (const MenuBarItem& managed : host.managedItems()) {
            if (managed.tag.title == title) return managed;
        }
        // Fails the test without stopping it; the stand-alone item with window 0 only gives the
        // caller something to return.
        ADD_FAILURE() << "no item " << title;
        return item(title, 0);
    }
    // Takes both tag and window from the managed item, as row identities differ when either does.
    // The item must be managed at the time of the call.
    MenuBarSearchItemID rowOf(const std::string& title) const {
        const MenuBarItem found = managed(title);
        return MenuBarSearchItemID::item(found.tag, found.windowID);
    }

    std::unique_ptr<MenuBarSearchContentModel> content;
};

TEST_F(MenuBarSearchContentModelTest, TheSectionsAreListedByTheSettingsEachItsItemsFromLastToFirstWithoutControlItems) {
    AdvancedSettings& settings = host.advanced;
    // The cases hold what to change, not the change itself: each arrange runs only after the loop
    // has put the defaults back. The second case has no entry for the hidden section and still
    // lists it, so a missing entry counts as enabled. The fourth leaves the hidden section out of
    // the order, and its header and items then go unlisted.
    const struct {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> rows;
    } cases[] = {
        {"every section by default, one the menu bar does not know included", [] {},
         {"# visible", "Wi-Fi", "Clock", "# hidden", "Battery", "Bluetooth", "# alwaysHidden", "Dropbox"}},
        {"a disabled section left out",
         [&] { host.sectionsEnabled = {{Section::visible, true}, {Section::alwaysHidden, false}}; },
         {"# visible", "Wi-Fi", "Clock", "# hidden", "Battery", "Bluetooth"}},
        {"a section whose include setting is off", [&] { settings.searchIncludeHidden.set(false); },
         {"# visible", "Wi-Fi", "Clock", "# alwaysHidden", "Dropbox"}},
        {"the order of the setting",
         [&] { settings.searchSectionOrder.set({Section::alwaysHidden, Section::visible}); },
         {"# alwaysHidden", "Dropbox", "# visible", "Wi-Fi", "Clock"}},
        {"a section without items keeps its header",
         [&] { manageSections({{Section::visible, {item("Clock", 71)}}}); },
         {"# visible", "Clock", "# hidden", "# alwaysHidden"}},
    };
    for (const auto& [what, arrange, rows] : cases) {
        SCOPED_TRACE(what);
        // The host and its settings outlive a round, so what an earlier case switched off or
        // reordered has to be undone before the next one arranges its own.
        host.sectionsEnabled.clear();
        settings.searchIncludeHidden.set(true);
        settings.searchSectionOrder.set({Section::visible, Section::hidden, Section::alwaysHidden});
        manageSections({{Section::visible, {item("Clock", 71), item("Vell.Spacer.Divider", 70), item("Wi-Fi", 72)}},
                        {Section::hidden, {item("Bluetooth", 73), item("Battery", 74)}},
                        {Section::alwaysHidden, {item("Dropbox", 75)}}});
        arrange();
        // Built after the arranging, so the rows checked are the ones a model starts with.
        makeContent();
        EXPECT_THAT(shownRows(), ElementsAreArray(rows));
        // Row 0 is the first section's header and row 1 its last stored item. This holds because
        // the first section listed has an item in each case.
        EXPECT_EQ(selectedTitle(), rows.size() > 1 ? rows[1] : "none") << "the first item row, never a header";
        EXPECT_FALSE(content->isLoading());
    }
}

TEST_F(MenuBarSearchContentModelTest, AQueryListsOnlyMatchingItemsBestFirstAndEqualScoresKeepTheListsOrder) {
    // Stored order is My Clock, Clock B, Clock A, so the unfiltered list shows them the other way
    // round, and that reversed order is what settles ties.
    manageSections({{Section::visible, {item("My Clock", 81), item("Clock B", 82), item("Clock A", 83)}},
                    {Section::hidden, {item("Wi-Fi", 84)}}});
    makeContent();
    // For "clock" the names A and B match equally well at their start and keep the list's order,
    // while My Clock matches later in its text and comes last. A single space is a real query: it
    // stands at index 2 in My Clock and at index 5 in the other two, so My Clock now leads, and
    // Wi-Fi, without a space, drops out.
    const struct {
        const char* query;
        std::vector<std::string> rows;
    } cases[] = {
        {"clock", {"Clock A", "Clock B", "My Clock"}},
        {"wi", {"Wi-Fi"}},
        {"zzzz", {}},
        {" ", {"My Clock", "Clock A", "Clock B"}},
    };
    for (const auto& [query, rows] : cases) {
        SCOPED_TRACE(query);
        // Setting the text refilters at once, with no time to pass. Results carry no headers, so
        // the first row is itself the item to be selected.
        panel.model.searchText.set(query);
        EXPECT_THAT(shownRows(), ElementsAreArray(rows));
        EXPECT_EQ(selectedTitle(), rows.empty() ? "none" : rows.front());
    }
    // Only the empty text brings back the sections with their headers, and the selection returns
    // to the first item row below the first header.
    panel.model.searchText.set("");
    EXPECT_THAT(shownRows(),
                ElementsAre("# visible", "Clock A", "Clock B", "My Clock", "# hidden", "Wi-Fi", "# alwaysHidden"));
    EXPECT_EQ(selectedTitle(), "Clock A");
}

TEST_F(MenuBarSearchContentModelTest, OfEqualScoresTheItemsOwnShortNameComesFirst) {
    // Listed from last to first, so that the list's order puts the longest texts first.
    manageSections({{Section::visible,
                     {item("Wi-Fi", 81), item("Wi-Fi Hotspot nearby", 82), item("Wi-Fi status: strong signal", 83),
                      item("Wi-Fi: Connected to Home Network", 84), item("Café Météo", 85), item("Café Météo widget", 86),
                      item("Café Météo forecast for today", 87), item("Clock ABC", 88), item("Clock A B", 89)}}});
    makeContent();
    // "wifi" finds "Wi-Fi" despite the hyphen and the capitals. The clock pair shows that
    // character count is not the measure: both names have nine characters and the list's order
    // would put Clock A B first, yet Clock ABC, with two words against three, leads.
    const struct {
        const char* query;
        std::vector<std::string> rows;
    } cases[] = {
        {"wifi", {"Wi-Fi", "Wi-Fi Hotspot nearby", "Wi-Fi status: strong signal", "Wi-Fi: Connected to Home Network"}},
        {"café", {"Café Météo", "Café Météo widget", "Café Météo forecast for today"}},
        {"clock", {"Clock ABC", "Clock A B"}},
    };
    for (const auto& [query, rows] : cases) {
        SCOPED_TRACE(query);
        panel.model.searchText.set(query);
        EXPECT_THAT(shownRows(), ElementsAreArray(rows));
    }
}

TEST_F(MenuBarSearchContentModelTest, AKeystrokeAfterTheNameCacheWasEmptiedSearchesTheNewNames) {
    makeContent();
    // This search reads the names while Clock has no custom one, which fills the cache that the
    // next steps depend on.
    panel.model.searchText.set("quokka");
    EXPECT_THAT(shownRows(), ElementsAre());
    defaults.set("MenuBarItemCustomNames", PlistDictionary{{rowOf("Clock").itemRow()->tag.tagIdentifier(),
                                                            std::string("Quokka")}});
    // The text has to differ from the one before, because setting an equal text tells no observer
    // and would start no search. "quokk" would match "Quokka" if the new name were read.
    panel.model.searchText.set("quokk");
    EXPECT_THAT(shownRows(), ElementsAre()) << "the names read for the list are kept";
    DisplayNameCache::shared().removeAll();  // as a rename's commit and the panel's close do
    panel.model.searchText.set("quokka");
    // The row is found by its custom name but listed here by its tag's title, hence "Clock".
    EXPECT_THAT(shownRows(), ElementsAre("Clock"));
}

TEST_F(MenuBarSearchContentModelTest, ANewItemCacheKeepsASetSelectionAndASettingsChangeMovesOnlyOneWhoseRowWent) {
    makeContent();
    // The row's identity is taken while Battery is still managed; the next line removes the item.
    panel.model.selection.set(rowOf("Battery"));
    manageSections({{Section::visible, {item("Clock", 71)}}});
    EXPECT_EQ(selectedTitle(), "Battery") << "kept though its row went";

    // Only an absent selection is filled in when a new item cache arrives, in contrast to the
    // stale one kept above.
    panel.model.selection.set(std::nullopt);
    manageSections({{Section::visible, {item("Clock", 71)}}, {Section::hidden, {item("Battery", 74)}}});
    EXPECT_EQ(selectedTitle(), "Clock") << "an empty selection takes the first item row";

    panel.model.selection.set(rowOf("Battery"));
    // The settings change removes a section that does not hold the selected row, so the selection
    // has no reason to move. Switching off the hidden section next takes Battery's own row away,
    // and the selection falls back to the first item row.
    host.advanced.searchIncludeAlwaysHidden.set(false);
    EXPECT_EQ(selectedTitle(), "Battery") << "its row is still there";
    host.advanced.searchIncludeHidden.set(false);
    EXPECT_EQ(selectedTitle(), "Clock") << "its row went";
    EXPECT_THAT(shownRows(), ElementsAre("# visible", "Clock"));
}

TEST_F(MenuBarSearchContentModelTest, ANameIsWorkedOutOnceUntilANewItemCacheEmptiesTheNameCache) {
    makeContent();
    // Looks the item up afresh on each call, so the later lookup uses the item from the new cache
    // and not a copy from the old one.
    const auto titleOf = [&](const std::string& title) {
        return DisplayNameCache::shared().cachedDisplayName(managed(title), platform.workspace());
    };
    const std::string before = titleOf("Clock");
    defaults.set("MenuBarItemCustomNames", PlistDictionary{{rowOf("Clock").itemRow()->tag.tagIdentifier(),
                                                            std::string("Time")}});
    EXPECT_EQ(titleOf("Clock"), before) << "cached";
    // Clock comes back with the same title and window, so only the emptied name cache can account
    // for the changed name.
    host.manageSections({{Section::visible, {item("Clock", 71), item("Wi-Fi", 72)}}});
    EXPECT_EQ(titleOf("Clock"), "Time");
}

// As an application's items all take its name before the person names them, rows whose names are the same each
// say which item they are, and still do once a rename has emptied the names.
TEST_F(MenuBarSearchContentModelTest, RowsOfItemsSharingANameReadApartAlsoAfterARename) {
    const MenuBarItem cpu = item("CPU", 91);
    const MenuBarItem memory = item("Memory", 92);
    const MenuBarItem clock = item("Clock", 71);
    // The items that will share a name lie in different sections, so telling them apart has to
    // work across the whole list and not within one section.
    host.manageSections({{Section::visible, {clock, cpu}}, {Section::hidden, {memory}}});
    defaults.set("MenuBarItemCustomNames", PlistDictionary{{cpu.tag.tagIdentifier(), std::string("Monitor")},
                                                           {memory.tag.tagIdentifier(), std::string("Monitor")},
                                                           {clock.tag.tagIdentifier(), std::string("Clock")}});
    makeContent();
    // Reads names through the shared cache, with an item looked up for each row. Header rows have
    // no item and are skipped.
    const auto rowTitles = [&] {
        std::vector<std::string> titles;
        for (const auto& row : panel.model.displayedItems.get()) {
            if (!row.id.itemRow()) continue;
            titles.push_back(DisplayNameCache::shared().cachedDisplayName(managed(row.id.itemRow()->tag.title),
                                                                          platform.workspace()));
        }
        return titles;
    };
    // CPU comes before Clock because a section is listed from its last item to its first. Clock's
    // name is its own, so it stays bare; the two named Monitor get a dash and their namespace and
    // title.
    EXPECT_THAT(rowTitles(), ElementsAre("Monitor \u2014 com.example.app:CPU", "Clock",
                                         "Monitor \u2014 com.example.app:Memory"));

    // Puts the model in the state of a rename under way: tag, window and typed name. The commit
    // then stores the name and empties the cache, so Clock's row has to gain its suffix on the
    // next reading, and the other two have to keep theirs.
    panel.model.editingItemTag.set(clock.tag);
    panel.model.editingItemWindowID.set(clock.windowID);
    panel.model.editingName.set("Monitor");
    panel.commitItemRename();
    EXPECT_THAT(rowTitles(), ElementsAre("Monitor \u2014 com.example.app:CPU", "Monitor \u2014 com.example.app:Clock",
                                         "Monitor \u2014 com.example.app:Memory"));
}

TEST_F(MenuBarSearchContentModelTest, TheBottomBarNamesTheSelectedItemWhileItIsThereAndItsShowButtonFollowsTheWindow) {
    const sim::StatusItemID shown = addItem(launch("com.example.shown"), "Shown");
    // Shown is tied to the window of a real simulated status item, while 9999 belongs to no window
    // this test creates. Both must be managed before the table below, whose rowOf calls run as it
    // is built.
    manageSections({{Section::visible, {item("Shown", windowOf(shown).number)}},
                    {Section::hidden, {item("Away", 9999)}}});
    makeContent();
    // Where no item is expected the button title is left empty and not compared. A header selects
    // a row but no item, and a row whose item is no longer managed also yields none, though the
    // selection itself is still set.
    const struct {
        const char* what;
        std::optional<MenuBarSearchItemID> selection;
        std::optional<std::string> item;
        std::string showTitle;
    } cases[] = {
        {"no selection", std::nullopt, std::nullopt, ""},
        {"a header", MenuBarSearchItemID::header(Section::hidden), std::nullopt, ""},
        {"an item on a display", rowOf("Shown"), "Shown", "Click Item"},
        {"an item off every display", rowOf("Away"), "Away", "Show Item"},
        {"an item that has gone", MenuBarSearchItemID::item(item("Gone", 4242).tag, 4242), std::nullopt, ""},
    };
    for (const auto& [what, selection, expected, showTitle] : cases) {
        SCOPED_TRACE(what);
        panel.model.selection.set(selection);
        const std::optional<MenuBarItem> selected = content->selectedItem();
        EXPECT_EQ(selected ? std::optional(selected->tag.title) : std::nullopt, expected);
        if (selected) {
            EXPECT_EQ(content->showItemTitle(*selected), showTitle);
        }
    }

    panel.model.selection.set(rowOf("Away"));
    EXPECT_FALSE(content->isRenaming());
    // Renaming begins with the selected item, which is why Away is selected first. Discarding must
    // clear the window and the typed name too, or they would carry over into the next rename.
    content->beginRename();
    EXPECT_TRUE(content->isRenaming());
    content->discardRename();
    EXPECT_FALSE(content->isRenaming());
    EXPECT_EQ(panel.model.editingItemWindowID.get(), std::nullopt);
    EXPECT_EQ(panel.model.editingName.get(), "");
}

TEST_F(MenuBarSearchContentModelTest, ARowIsInRenameModeOnlyForItsTagWithItsWindowSet) {
    makeContent();
    const MenuBarItem clock = managed("Clock");
    // Both halves must match the item. Window 72 with Clock's tag fails on the window, and the tag
    // of "Other" fails although it is paired with Clock's window 71. A tag without a window is not
    // enough either.
    const struct {
        const char* what;
        std::optional<MenuBarItemTag> tag;
        std::optional<WindowID> window;
        bool renaming;
    } cases[] = {
        {"same tag and window", clock.tag, clock.windowID, true},
        {"another window", clock.tag, clock.windowID + 1, false},
        {"no window", clock.tag, std::nullopt, false},
        {"another tag", item("Other", 71).tag, clock.windowID, false},
        {"no rename", std::nullopt, std::nullopt, false},
    };
    for (const auto& [what, tag, window, renaming] : cases) {
        SCOPED_TRACE(what);
        panel.model.editingItemTag.set(tag);
        panel.model.editingItemWindowID.set(window);
        EXPECT_EQ(content->isInRenameMode(clock), renaming);
    }
}

TEST_F(MenuBarSearchContentModelTest, ApplicationIconsAskedForLeaveOutTheCapturedPictureOfItemsThatHaveOne) {
    makeContent();
    const ImageRef icon = solidImage(4, 4, {200, 0, 0, 255});
    const CapturedImage picture{solidImage(20, 22, {0, 0, 200, 255}), 2};
    host.icons = {{"Clock", icon}};
    // Covers the combinations: Clock has an icon and a picture, Wi-Fi only a picture, Bluetooth
    // neither.
    host.images = {{"Clock", picture}, {"Wi-Fi", picture}};
    const MenuBarItem clock = item("Clock", 71);
    const MenuBarItem wifi = item("Wi-Fi", 72);
    const MenuBarItem bluetooth = item("Bluetooth", 73);

    EXPECT_EQ(content->rowImages(clock).captured, picture);
    host.advanced.alwaysUseAppIconForMenuBarItems.set(true);
    EXPECT_EQ(content->rowImages(clock).icon, icon);
    EXPECT_EQ(content->rowImages(clock).captured, std::nullopt) << "the icon stands alone";
    // The setting drops a picture only where an icon can take its place; otherwise the row would
    // lose its one recognisable image.
    EXPECT_EQ(content->rowImages(wifi).captured, picture) << "no icon: the picture beside the placeholder";
    EXPECT_EQ(content->rowImages(bluetooth).icon, ImageRef());
    EXPECT_EQ(content->rowImages(bluetooth).captured, std::nullopt);
}

TEST_F(MenuBarSearchContentModelTest, ChoosingAnItemClosesThePanelThenActivatesItOnThePanelsDisplay) {
    panel.show(screenOf(builtIn));
    settleWindows();
    makeContent();
    const MenuBarItem clock = managed("Clock");
    // Marks Clock's row as being renamed. Choosing that row must do nothing, so that a click or
    // Return meant for the name field does not close the panel.
    panel.model.editingItemTag.set(clock.tag);
    panel.model.editingItemWindowID.set(clock.windowID);
    // Drops the requests recorded while the panel opened, so the lists below hold only what
    // choosing an item causes.
    host.asked.clear();
    content->performItemAction(clock);
    settleWindows();
    EXPECT_TRUE(panel.isVisible()) << "the row being renamed";
    EXPECT_THAT(host.asked, ::testing::IsEmpty());

    // The rename of Clock is still set here; it blocks only its own row, and Wi-Fi can be chosen.
    content->performItemAction(managed("Wi-Fi"));
    // Checked before the windows settle: the panel closes within the call, and the activation is
    // looked for only afterwards.
    EXPECT_FALSE(panel.isVisible());
    settleWindows();
    EXPECT_THAT(host.asked, ElementsAre("prune", "activate Wi-Fi on " + std::to_string(builtIn)));
}

// A panel gone while the chosen item's activation runs (the application quitting) ends what is left of it: the
// pointer stays where it was.
TEST_F(MenuBarSearchContentModelTest, APanelGoneWhileTheChosenItemIsActivatedEndsWhatFollows) {
    host.advanced.moveCursorToRevealedItem.set(true);
    // Makes the activation last a second of virtual time, which leaves a gap in which the panel
    // can be destroyed.
    host.activationTime = 1s;
    const sim::StatusItemID shown = addItem(launch("com.example.shown"), "Shown");
    manageSections({{Section::visible, {item("Shown", windowOf(shown).number)}}});
    const Point away{3, 500};
    world.warpPointer(away);
    // A panel of the test's own, held in an optional so that it can be destroyed midway; the
    // fixture's panel lives until the test ends.
    std::optional<MenuBarSearchPanel> choosing(std::in_place, navigation, platform, windowCapture);
    choosing->setUp(host);
    choosing->show(screenOf(builtIn));
    settleWindows();
    auto chooser = std::make_unique<MenuBarSearchContentModel>(
        MenuBarSearchContentModel::Dependencies{.panel = *choosing, .host = host,
                                                .windowServer = platform.windowServer(),
                                                .workspace = platform.workspace(),
                                                .screens = platform.screens(), .system = platform.host(),
                                                .displayID = builtIn},
        MenuBarSearchContentModel::RowViews{});
    chooser->performItemAction(managed("Shown"));
    settleWindows();
    // Makes sure the activation has begun. Without this the unmoved pointer at the end would also
    // be seen if nothing had been chosen.
    ASSERT_THAT(host.asked, ::testing::Contains("activate Shown on " + std::to_string(builtIn)));
    // The content model goes first, as it was built over this panel and must not outlive it.
    chooser.reset();
    choosing.reset();
    // Two seconds go well past the one-second activation, so whatever was still to follow it has
    // had its chance to run.
    time.advance(2s);
    settleWindows();
    EXPECT_EQ(world.pointer(), away);
}

TEST_F(MenuBarSearchContentModelTest, WithMoveCursorOnThePointerGoesToTheRevealedItemWhenItLiesOnADisplay) {
    host.advanced.moveCursorToRevealedItem.set(true);
    const sim::StatusItemID shown = addItem(launch("com.example.shown"), "Shown");
    const Rect frame = windowOf(shown).bounds;
    MenuBarItem offDisplays = item("Away", 9999);
    // Bounds far outside every display, on a window number this test gives to no window, so there
    // is no live frame to use in their place.
    offDisplays.bounds = makeRect(-5000, -5000, 30, 24);
    MenuBarItem empty = item("Empty", 9998);
    manageSections({{Section::visible, {item("Shown", windowOf(shown).number), offDisplays, empty}}});
    // An absent pointer means that it must stay where the round put it. For Shown the target is
    // the centre of the window's frame.
    const struct {
        const char* what;
        MenuBarItem chosen;
        std::optional<Point> pointer;
    } cases[] = {
        {"the window's frame now", managed("Shown"), Point{frame.midX(), frame.midY()}},
        {"the bounds off every display", offDisplays, std::nullopt},
        {"an empty frame", empty, std::nullopt},
    };
    for (const auto& [what, chosen, pointer] : cases) {
        SCOPED_TRACE(what);
        const Point away{3, 500};
        // Each round starts afresh: the pointer goes back to a known place, and the panel is shown
        // again because choosing an item closes it.
        world.warpPointer(away);
        panel.show(screenOf(builtIn));
        settleWindows();
        makeContent().performItemAction(chosen);
        settleWindows();
        EXPECT_EQ(world.pointer(), pointer.value_or(away));
    }
}

}  // namespace
}  // namespace vell::test
