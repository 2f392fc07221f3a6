/*
 * Checks the Layout settings pane and the helpers behind it: the refresh rate conversion, the rows
 * and choices of item groups, and the pane itself with its spacers, advanced controls and group
 * editor. The pane runs over an item cache that the test fills, a group manager and a spacer
 * manager on a simulated Mac, and settings and navigation from a test domain. Tests act as the
 * person would, by clicks, keys and menu choices, then compare the widgets with what the managers
 * stored. Since many redraws are deferred, they settle the windows first and fetch rows or fields
 * again afterwards.
 */
#include "Platform/AppKit/ColorPanel.h"
#include "Platform/AppKit/ColorWell.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/MenuBar/MenuBarSpacerManager.h"
#include "Vell/UI/Kit/SettingsSwitchRow.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSlider.h"
#include "Vell/UI/Layout/MenuBarLayoutAdvancedControls.h"
#include "Vell/UI/Layout/MenuBarLayoutGroupRows.h"
#include "Vell/UI/Layout/MenuBarLayoutSpacerRow.h"
#include "Vell/UI/Layout/MenuBarLayoutSpacersSection.h"
#include "Vell/UI/Settings/IconRefreshRate.h"
#include "Vell/UI/Settings/MenuBarLayoutSettingsPane.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Vell/ItemManager/TestItems.h"
#include "tests/Vell/UI/Support/FilledItemCache.h"
#include "tests/Vell/UI/Support/SettingsPaneFixture.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Namespace = MenuBarItemTag::Namespace;
using Section = MenuBarSectionName;
using MenuBarLayoutGroupRows::GroupRow;

// The window goes into the tag but not into the identifier, which is made of namespace and title.
// Two items can therefore differ by window and still share the identifier "com.example.b:Bee".
MenuBarItem paneItem(Namespace space, const char* title, WindowID window) {
    return test::itemWithTag({std::move(space), title, window, 0}, std::nullopt);
}
MenuBarItem appItem(const char* bundle, const char* title, WindowID window) {
    return paneItem(Namespace::string(bundle), title, window);
}

std::vector<std::string> identifiers(std::span<const MenuBarItem> items) {
    std::vector<std::string> texts;
    for (const MenuBarItem& item : items) texts.push_back(item.tag.tagIdentifier());
    return texts;
}

// Rate and interval are inverses, so 0.25 s reads as 4 fps. Zero stands for off in both
// directions, which avoids a division by zero, and a negative stored interval is read as off too.
TEST(IconRefreshRateTest, TheSliderShowsFramesPerSecondOfTheStoredIntervalAndStoresTheirInverse) {
    const struct {
        double interval;
        double rate;
        const char* label;
    } shown[] = {{0.25, 4, "4 fps"}, {0, 0, "Off"}, {-1, 0, "Off"}, {1, 1, "1 fps"}, {1.0 / 3, 3, "3 fps"},
                 {1.0 / 30, 30, "30 fps"}};
    for (const auto& testCase : shown) {
        SCOPED_TRACE(testCase.interval);
        EXPECT_DOUBLE_EQ(IconRefreshRate::rate(testCase.interval), testCase.rate);
        EXPECT_EQ(IconRefreshRate::label(IconRefreshRate::rate(testCase.interval)).toStdString(), testCase.label);
    }
    EXPECT_DOUBLE_EQ(IconRefreshRate::interval(7), 1.0 / 7);
    EXPECT_DOUBLE_EQ(IconRefreshRate::interval(1), 1);
    EXPECT_EQ(IconRefreshRate::interval(0), 0);
}

// A small item cache: two items of one application, one of another twice (in two sections, so under one identifier),
// the application's own control item, the clock, items of the system's agents, of a UUID and of no namespace.
class LayoutGroupsTest : public sim::test::SimulatedMacTest {
protected:
    const MenuBarItem one = appItem("com.example.a", "One", 1);
    const MenuBarItem two = appItem("com.example.a", "Two", 2);
    const MenuBarItem bee = appItem("com.example.b", "Bee", 3);
    const MenuBarItem beeAgain = appItem("com.example.b", "Bee", 4);
    const MenuBarItem siri = appItem("com.apple.Siri", "Siri", 5);
    // The items that the group pickers must leave out. Siri, above, is kept although its bundle
    // also starts with "com.apple", so that prefix alone doesn't decide it.
    const std::vector<MenuBarItem> others{
        test::itemWithTag(MenuBarItemTag::visibleControlItem()),
        test::itemWithTag(MenuBarItemTag::clock()),
        paneItem(Namespace::controlCenter(), "WiFi", 10),
        appItem("com.apple.SSMenuAgent", "Sharing", 11),
        appItem("GamePolicyAgent", "Game", 12),
        appItem("com.apple.weather.menu", "Weather", 13),
        paneItem(Namespace::uuid(UUID::parse("11111111-2222-3333-4444-555555555555").value()), "Tagged", 14),
        paneItem(Namespace::null(), "Nameless", 15),
    };
    // Mixes the excluded items in among the movable ones, so the tests can see that filtering
    // keeps the order. `beeAgain` comes last, which makes `bee` the first holder of their shared
    // identifier.
    std::vector<MenuBarItem> all() const {
        return {one, others[0], others[1], bee, two, others[2], others[3], siri, others[4], others[5], others[6],
                others[7], beeAgain};
    }

    // Has to precede `groups`, which is built on the defaults it provides.
    test::FreshStandardDefaults standardDefaults;
    MenuBarItemGroupManager groups{standardDefaults.defaults()};
};

TEST_F(LayoutGroupsTest, ThePickersOfferTheMovableItemsOfOtherApplicationsWithTheFirstOfAnIdentifierLive) {
    EXPECT_THAT(identifiers(MenuBarLayoutGroupRows::groupableItems(all())),
                ElementsAre("com.example.a:One", "com.example.b:Bee", "com.example.a:Two", "com.apple.Siri:Siri",
                            "com.example.b:Bee"));
    const MenuBarLayoutGroupRows::LiveItems live = MenuBarLayoutGroupRows::liveItemsByID(all());
    EXPECT_EQ(live.at("com.example.b:Bee").windowID, 3u) << "the first of two with one identifier";
    // Thirteen items give twelve entries, since the two Bees share one. The lookup keeps the items
    // that the pickers leave out.
    EXPECT_EQ(live.size(), all().size() - 1);
}

TEST_F(LayoutGroupsTest, StoredGroupsComeFirstWithMembersNotRunningThenTheAutomaticGroupsNotTaken) {
    const auto created = groups.createGroup("Pair", std::vector{one, siri});
    ASSERT_TRUE(created);
    // Flattens each row to "identity|name|member|member" so that one comparison covers the order
    // of rows, their names and their members.
    const auto rows = [&](std::vector<MenuBarItem> items) {
        std::vector<std::string> shown;
        for (const GroupRow& row : MenuBarLayoutGroupRows::groupRows(groups, items, platform.workspace())) {
            std::string line = row.identity() + "|" + row.name;
            for (const std::string& member : row.memberIdentifiers) line += "|" + member;
            shown.push_back(line);
        }
        return shown;
    };
    const std::string pair = "group:" + created->id.string() + "|Pair|com.example.a:One|com.apple.Siri:Siri";
    // Two items are needed for an automatic group. The two Bees form one even though their
    // identifiers are equal, while Two is left alone once the stored group has claimed One.
    EXPECT_THAT(rows(all()), ElementsAre(pair, "automatic:com.example.b|" + bee.derivedDisplayName(platform.workspace()) +
                                                   "|com.example.b:Bee|com.example.b:Bee"))
        << "the stored group takes One, leaving Two alone";
    // Without Siri the stored group claims nothing, so One is free to join Two in an automatic
    // group, in the order of the items given. The single Bee forms none.
    EXPECT_THAT(rows({two, bee, one}),
                ElementsAre(pair, "automatic:com.example.a|" + two.derivedDisplayName(platform.workspace()) +
                                      "|com.example.a:Two|com.example.a:One"))
        << "Siri has gone: the stored group does not form, and is listed all the same";
    // Ungrouping an automatic group is remembered by the manager: both Bees are still among the
    // items, yet no row for them comes back.
    groups.ungroup(MenuBarItemGroupOrigin::automatic(Namespace::string("com.example.b")));
    EXPECT_THAT(rows(all()), ElementsAre(pair));
    EXPECT_THAT(rows({}), ElementsAre(pair));

    // A group needs two choices that differ, so an empty choice or the same identifier twice is
    // refused.
    EXPECT_FALSE(MenuBarLayoutGroupRows::canCreateGroup(std::nullopt, "com.example.a:One"));
    EXPECT_FALSE(MenuBarLayoutGroupRows::canCreateGroup("com.example.a:One", "com.example.a:One"));
    EXPECT_TRUE(MenuBarLayoutGroupRows::canCreateGroup("com.example.a:One", "com.example.a:Two"));
    // An identifier with no live item is dropped, so only one item is left here. The caller has to
    // check that enough remain to make a group.
    EXPECT_THAT(identifiers(MenuBarLayoutGroupRows::itemsToGroup(
                    "com.gone:Ghost", "com.example.b:Bee", MenuBarLayoutGroupRows::liveItemsByID(all()))),
                ElementsAre("com.example.b:Bee"));
}

// The Layout pane in a settings pane's world, over an item cache the test fills, a group manager, spacers on the
// simulated Mac's status bar, and a navigation state of the test domain.
class LayoutPaneTest : public test::SettingsPaneTest {
protected:
    LayoutPaneTest() {
        // Names the person gave, so that the pickers' choices tell the items apart.
        PlistDictionary names;
        for (const MenuBarItem* item : {&one, &two, &bee, &siri}) {
            names.emplace(item->tag.tagIdentifier(), item->tag.title);
        }
        defaults.set("MenuBarItemCustomNames", PlistValue(std::move(names)));
        settings.enableMenuBarItemOverflow.set(true);
        window->setWindowTitle("Layout pane test");
        // Puts One and Two in different sections, so the tests on their automatic group also show
        // that a group may span sections.
        items.fill({{Section::visible, {one, bee}}, {Section::hidden, {two, siri}}});
        // Keeps the sequence of changes and not just the last value, so a test can tell a flag
        // that was never touched from one that was set and cleared again.
        paneOpenChanges = paneOpen.observe([this] { paneOpenWrites.push_back(paneOpen.get()); });
    }
    // The panes go before what they work with, which the window outlives.
    ~LayoutPaneTest() override {
        qDeleteAll(window->findChildren<MenuBarLayoutSettingsPane*>(Qt::FindDirectChildrenOnly));
        settleWindows();
    }

    // Screen recording is handed over as a question to ask, with nothing that announces a change,
    // unlike the observables beside it. The layout bars and the reset controls are plain labels
    // here, and the reset controls are counted as they are made.
    MenuBarLayoutSettingsPaneDependencies dependencies() {
        return {.isMenuBarHiddenBySystem = hiddenBySystem,
                .advancedSettings = settings,
                .spacers = spacers,
                .groups = {.itemCache = items, .groups = groups, .workspace = platform.workspace()},
                .isSettingsPaneOpen = paneOpen,
                .navigation = navigation,
                .hasScreenRecording = [this] { return hasScreenRecording; },
                .areControlItemsMissing = controlItemsMissing,
                .colorPanel = ColorPanel::shared(),
                .host = platform.host(),
                .makeLayoutBars = [] { return new QLabel("bars"); },
                .makeResetControls =
                    [this] {
                        ++resetControlsMade;
                        return new QLabel("reset");
                    }};
    }
    MenuBarLayoutSettingsPane* showPane() { return show(new MenuBarLayoutSettingsPane(dependencies())); }
    MenuBarLayoutGroupsSection& groupsOf(MenuBarLayoutSettingsPane& pane) { return *pane.groupsSection(); }
    static void press(QAbstractButton* button) {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The person picks an item in a picker's menu.
    void pick(ZelPicker* picker, const std::string& title) {
        // The choice is given to the driver before the menu opens, because it is the opening that
        // consumes it.
        driver.choose({title});
        picker->openMenu();
        settleWindows();
    }
    // The ordinary windows shown on the Mac besides the test's own and the colour panel: a part of the pane shown
    // before it had a place would be one, and would take the person's keys.
    std::size_t strayWindows() {
        // Settles first so that a window about to appear is counted too. An untitled window is
        // also a stray, because an empty title differs from both of the titles that are excepted.
        settleWindows();
        std::size_t stray = 0;
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* shown = world.windows().find(number);
            stray += shown && shown->role == sim::WindowRole::ordinary && shown->onScreen &&
                     shown->title != std::optional<std::string>("Layout pane test") &&
                     shown->title != std::optional<std::string>("Colors");
        }
        return stray;
    }
    std::vector<std::string> rowNames(MenuBarLayoutGroupsSection& section) {
        std::vector<std::string> names;
        for (const GroupRow& row : section.rows()) names.push_back(row.name);
        return names;
    }

    const MenuBarItem one = appItem("com.example.a", "One", 1);
    const MenuBarItem two = appItem("com.example.a", "Two", 2);
    const MenuBarItem bee = appItem("com.example.b", "Bee", 3);
    const MenuBarItem siri = appItem("com.apple.Siri", "Siri", 5);
    test::MenuDriver driver;
    test::FilledItemCache items;
    MenuBarItemGroupManager groups{defaults};
    MenuBarSpacerManager spacers{{platform.statusBar(), platform.statusItemDefaults(), defaults, "Vell"}};
    Observable<bool> hiddenBySystem{false};
    ObservedProperty<bool> paneOpen{false};
    ObservedProperty<bool> controlItemsMissing{false};
    AppNavigationState navigation{defaults};
    bool hasScreenRecording = true;
    int resetControlsMade = 0;
    std::vector<bool> paneOpenWrites;
    // Last, so it is destroyed first: its callback writes to `paneOpenWrites` and must stop before
    // that list goes.
    Subscription paneOpenChanges;
};

TEST_F(LayoutPaneTest, AnAutomaticallyHiddenMenuBarShowsOnlyTheMessageAndLeavesTheImageCacheFlagAlone) {
    // Set before the pane is made, so the form is never built: no reset controls are made, and the
    // open flag isn't written at all, not even with false.
    hiddenBySystem.set(true);
    MenuBarLayoutSettingsPane* pane = showPane();
    ASSERT_TRUE(pane->hiddenMenuBarMessage());
    EXPECT_EQ(pane->hiddenMenuBarMessage()->text().toStdString(),
              displayName() + " cannot arrange menu bar items in automatically hidden menu bars.");
    EXPECT_FALSE(pane->form());
    EXPECT_EQ(resetControlsMade, 0);
    EXPECT_THAT(paneOpenWrites, IsEmpty());

    hiddenBySystem.set(false);
    settleWindows();
    ASSERT_TRUE(pane->form());
    EXPECT_FALSE(pane->hiddenMenuBarMessage());
    EXPECT_THAT(paneOpenWrites, ElementsAre(true));
    // Replacing the form by the message clears the flag just as hiding the window does, although
    // the pane itself stays on screen.
    hiddenBySystem.set(true);
    settleWindows();
    EXPECT_THAT(paneOpenWrites, ElementsAre(true, false));
}

TEST_F(LayoutPaneTest, TheFormMarksThePaneOpenWhileOnScreenOnceForEachChange) {
    MenuBarLayoutSettingsPane* pane = showPane();
    EXPECT_THAT(paneOpenWrites, ElementsAre(true));
    window->hide();
    settleWindows();
    window->show();
    settleWindows();
    EXPECT_THAT(paneOpenWrites, ElementsAre(true, false, true));
    // Deletes the pane while it is on screen. The flag must fall during the destructor, which is
    // why the check follows without settling.
    delete pane;
    EXPECT_THAT(paneOpenWrites, ElementsAre(true, false, true, false));
}

TEST_F(LayoutPaneTest, TheLivePreviewsNoticeShowsOnlyWithoutScreenRecordingAndLeadsToTheAdvancedPane) {
    MenuBarLayoutSettingsPane* granted = showPane();
    EXPECT_FALSE(granted->livePreviewsNotice()->isVisible());
    delete granted;

    hasScreenRecording = false;
    // A new pane is needed here because the permission is asked when the pane is drawn. Granting
    // it later, below, therefore leaves the notice where it is.
    MenuBarLayoutSettingsPane* pane = showPane();
    SettingsWarningPill* notice = pane->livePreviewsNotice();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->titleLabel()->text().toStdString(), "Live previews are off");
    hasScreenRecording = true;
    settleWindows();
    EXPECT_TRUE(notice->isVisible()) << "a change of the permission alone draws nothing";
    EXPECT_EQ(strayWindows(), 0u);
    press(notice->button());
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), SettingsNavigationIdentifier::advanced);
}

TEST_F(LayoutPaneTest, SpacersAreAddedAtFortyPointsResizedRecolouredAndRemovedThroughTheirRows) {
    MenuBarLayoutSettingsPane* pane = showPane();
    MenuBarLayoutSpacersSection* section = pane->spacersSection();
    EXPECT_THAT(section->spacerRows(), IsEmpty());
    press(section->addButton());
    press(section->addButton());
    settleWindows();
    ASSERT_EQ(section->spacerRows().size(), 2u);
    MenuBarLayoutSpacerRow* row = section->spacerRows().front();
    EXPECT_EQ(row->widthSlider()->valueLabel()->text().toStdString(), "40 pt");

    // Steps start at 8, so 113 lies 26.25 steps up and snaps to 26 steps: 8 + 26 × 4 = 112.
    row->widthSlider()->model().propose(113);
    ASSERT_EQ(spacers.spacers.get().front().width, 112) << "on steps of 4 from 8";
    EXPECT_EQ(row->widthSlider()->valueLabel()->text().toStdString(), "112 pt");
    // Compares the pointers: rebuilding the row on each change of width would destroy the slider
    // in the middle of a drag.
    EXPECT_EQ(section->spacerRows().front(), row) << "a slider being dragged keeps its row";

    ColorPanel& panel = ColorPanel::shared();
    EXPECT_TRUE(row->colorWell()->supportsOpacity());
    row->colorWell()->activate();
    settleWindows();
    EXPECT_EQ(panel.color().components.back(), 0) << "no colour shows as clear";
    // Red with an alpha of 0, which must stay different from having no colour. The checks below
    // want a stored value that keeps the red component and the four-component device RGB form.
    panel.setColor(CGColor{ColorSpace::deviceRGB, {1, 0, 0, 0}});
    settleWindows();
    const std::optional<ZelColor> stored = spacers.spacers.get().front().color;
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->cgColor.space, ColorSpace::deviceRGB);
    ASSERT_EQ(stored->cgColor.components.size(), 4u);
    EXPECT_NEAR(stored->cgColor.components[0], 1, 0.01);
    EXPECT_EQ(stored->cgColor.components[3], 0) << "a fully transparent colour is stored, as an empty gap";
    // The colour panel is shared beyond this test, so the well lets go of it and it is closed, or
    // a later test would find it open and attached.
    row->colorWell()->deactivate();
    panel.close();

    // Taken before the removal, since afterwards the list holds one spacer. The remaining row's id
    // then shows that the pressed row went and not merely the last one.
    const UUID second = spacers.spacers.get().back().id;
    press(row->removeButton());
    settleWindows();
    ASSERT_EQ(section->spacerRows().size(), 1u);
    EXPECT_EQ(section->spacerRows().front()->id(), second);
}

TEST_F(LayoutPaneTest, TheRefreshRateSliderStoresTheInverseAndNamesTheRate) {
    MenuBarLayoutSettingsPane* pane = showPane();
    EXPECT_EQ(pane->refreshRate().value(), 4) << "the stored 0.25 s";
    const struct {
        double rate;
        double stored;
        const char* label;
    } cases[] = {{7, 1.0 / 7, "7 fps"}, {0, 0, "Off"}, {1, 1, "1 fps"}, {30, 1.0 / 30, "30 fps"}};
    const auto* slider = pane->findChild<ZelSlider*>("iconRefreshRateSlider");
    ASSERT_TRUE(slider);
    // The cases run in turn on one model, so going to 0 and then to 1 also shows that the slider
    // leaves the off state again.
    for (const auto& testCase : cases) {
        pane->refreshRate().propose(testCase.rate);
        EXPECT_DOUBLE_EQ(settings.iconRefreshInterval.get(), testCase.stored) << testCase.rate;
        EXPECT_EQ(slider->valueLabel()->text().toStdString(), testCase.label);
    }
}

TEST_F(LayoutPaneTest, TheAdvancedControlsOpenForAPendingRequestAtFirstShowAndForEachLaterOne) {
    // Set before the pane exists: the pane has to look for a waiting request as it is first shown,
    // not just observe later changes.
    navigation.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls);
    MenuBarLayoutSettingsPane* pane = showPane();
    MenuBarLayoutAdvancedControls* controls = pane->advancedControls();
    EXPECT_TRUE(controls->isExpanded());
    // The pane clears the request once it has acted on it. Without that, setting the same value
    // again further down would be no change, and the controls would stay closed.
    EXPECT_EQ(navigation.requestedSettingsDisclosure.get(), std::nullopt);

    press(controls->disclosure());
    EXPECT_FALSE(controls->isExpanded());
    navigation.requestedSettingsDisclosure.set(std::nullopt);
    EXPECT_FALSE(controls->isExpanded()) << "no request leaves it as the person left it";
    navigation.requestedSettingsDisclosure.set(SettingsDisclosure::advancedLayoutControls);
    EXPECT_TRUE(controls->isExpanded());
    EXPECT_EQ(navigation.requestedSettingsDisclosure.get(), std::nullopt);

    // The bar's own setting is turned off before its row is hidden, so when the row returns an
    // unchecked switch shows that hiding it did not reset the value.
    settings.useVellBarOnNotchOverflow.set(false);
    settings.enableMenuBarItemOverflow.set(false);
    EXPECT_FALSE(controls->overflowBarRow()->isVisible());
    settings.enableMenuBarItemOverflow.set(true);
    EXPECT_TRUE(controls->overflowBarRow()->isVisible());
    EXPECT_FALSE(controls->overflowBarRow()->toggle()->isChecked()) << "its value stayed as it was";

    // The earlier request was consumed by the first pane, so a second one starts collapsed.
    MenuBarLayoutSettingsPane* closed = showPane();
    EXPECT_FALSE(closed->advancedControls()->isExpanded());
}

// The reset controls follow their inputs themselves: made again, they would lose a reset's outcome line.
TEST_F(LayoutPaneTest, TheResetControlsAreMadeOnceWhateverTheirInputsDo) {
    MenuBarLayoutSettingsPane* pane = showPane();
    QWidget* first = pane->resetControls();
    // Both changes affect what the reset controls offer. The counter shows that nothing was made
    // again, and the pointer that the pane still holds the first widget.
    controlItemsMissing.set(true);
    settings.enableAlwaysHiddenSection.set(true);
    EXPECT_EQ(resetControlsMade, 1);
    EXPECT_EQ(pane->resetControls(), first);
}

TEST_F(LayoutPaneTest, CreatingAGroupFromTwoPickedItemsClearsThePickersAndAddsItsRowLast) {
    MenuBarLayoutSettingsPane* pane = showPane();
    MenuBarLayoutGroupsSection& section = groupsOf(*pane);
    // One and Two share an application, so the pane starts with a single automatic row; Bee and
    // Siri are each alone in theirs.
    EXPECT_THAT(rowNames(section), ElementsAre(two.derivedDisplayName(platform.workspace())));
    EXPECT_EQ(section.note()->text().toStdString(),
              "Groups always move together: drag any member in the bars above and the whole group follows.");
    EXPECT_FALSE(section.createButton()->isEnabled());
    pick(section.firstPicker(), bee.displayName(platform.workspace()));
    EXPECT_FALSE(section.createButton()->isEnabled());
    pick(section.secondPicker(), bee.displayName(platform.workspace()));
    EXPECT_FALSE(section.createButton()->isEnabled()) << "the same item twice";
    // The second picker still lists Bee although the first one holds it, so choosing the same item
    // twice is possible and is stopped by the disabled button. The choices follow the order of the
    // sections, visible items and then hidden ones.
    EXPECT_THAT(test::MenuDriver::titlesShown(driver.shownMenus().back()),
                ElementsAre("Choose an item", one.displayName(platform.workspace()), bee.displayName(platform.workspace()), two.displayName(platform.workspace()),
                            siri.displayName(platform.workspace())));
    pick(section.secondPicker(), one.displayName(platform.workspace()));
    ASSERT_TRUE(section.createButton()->isEnabled());
    press(section.createButton());
    settleWindows();
    EXPECT_EQ(section.firstSelection(), std::nullopt);
    EXPECT_EQ(section.secondSelection(), std::nullopt);
    ASSERT_EQ(groups.groupSet.get().groups.size(), 1u);
    // Members are stored in the order of the pickers, first and then second, and not in the order
    // of the menu bar, where One comes before Bee.
    EXPECT_THAT(groups.groupSet.get().groups.front().memberIdentifiers,
                ElementsAre("com.example.b:Bee", "com.example.a:One"));
    // The new group has no name, so its row reads as an empty string. Two is left alone by One's
    // move, and the automatic row disappears with it.
    EXPECT_THAT(rowNames(section), ElementsAre("")) << "one claimed, the other application's group is gone";
    QLineEdit* name = section.nameField(groups.groupSet.get().groups.front().id);
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), QString());
}

// An application's items all take its name until the person names them: its automatic group's lines and the
// pickers' choices each say which item they are.
TEST_F(LayoutPaneTest, ItemsSharingANameReadApartInTheGroupsLinesAndChoices) {
    // Writes the whole dictionary of names each time, so Bee and Siri are repeated here; left out,
    // they would lose the names that the fixture gave them.
    const auto name = [&](std::string first, std::string second) {
        defaults.set("MenuBarItemCustomNames",
                     PlistDictionary{{one.tag.tagIdentifier(), std::move(first)}, {two.tag.tagIdentifier(), std::move(second)},
                                     {bee.tag.tagIdentifier(), std::string("Bee")},
                                     {siri.tag.tagIdentifier(), std::string("Siri")}});
    };
    name("Example", "Example");
    MenuBarLayoutGroupsSection& section = groupsOf(*showPane());
    // The shown line: a list redrawn goes later.
    const auto lineOf = [&](const MenuBarItem& member) {
        const QString object = QString::fromStdString("groupMember." + member.tag.tagIdentifier());
        for (const QWidget* line : section.findChildren<QWidget*>(object)) {
            if (line->isVisible()) return line->findChild<QLabel*>()->text().toStdString();
        }
        return std::string("no line");
    };
    // A name shared by several items gets the identifier after a dash, while Bee and Siri, whose
    // names are unique, stay short in the choices below.
    EXPECT_EQ(lineOf(one), "Example \u2014 com.example.a:One");
    EXPECT_EQ(lineOf(two), "Example \u2014 com.example.a:Two");

    pick(section.firstPicker(), "Example \u2014 com.example.a:Two");
    EXPECT_EQ(section.firstSelection(), "com.example.a:Two");
    EXPECT_THAT(test::MenuDriver::titlesShown(driver.shownMenus().back()),
                ElementsAre("Choose an item", "Example \u2014 com.example.a:One", "Bee",
                            "Example \u2014 com.example.a:Two", "Siri"));

    name("One", "Tally");
    // Swaps Bee and One and so makes the cache report a change, while the automatic group keeps
    // the same members in the same order. The lines must be refreshed for their new names even
    // though the row compares equal.
    items.fill({{Section::visible, {bee, one}}, {Section::hidden, {two, siri}}});
    settleWindows();
    EXPECT_EQ(lineOf(one), "One") << "a name that changed is shown though the rows did not";
    EXPECT_EQ(lineOf(two), "Tally");
}

TEST_F(LayoutPaneTest, AChoiceNoLongerInTheMenuBarCreatesNothingAndKeepsBothChoices) {
    MenuBarLayoutGroupsSection& section = groupsOf(*showPane());
    pick(section.firstPicker(), siri.displayName(platform.workspace()));
    pick(section.secondPicker(), bee.displayName(platform.workspace()));
    // Siri leaves after being picked, so one live item remains of the two chosen. No group is made
    // of it, and the choices stay so that the person can change just the one that is gone.
    items.fill({{Section::visible, {one, bee}}, {Section::hidden, {two}}});
    settleWindows();
    press(section.createButton());
    EXPECT_THAT(groups.groupSet.get().groups, IsEmpty());
    EXPECT_EQ(section.firstSelection(), "com.apple.Siri:Siri");
    EXPECT_EQ(section.secondSelection(), "com.example.b:Bee");
}

TEST_F(LayoutPaneTest, ANameFieldKeepsUnsentTextAcrossRedrawsAndSendsItTrimmedOnReturn) {
    const auto created = groups.createGroup("Tools", std::vector{bee, siri});
    ASSERT_TRUE(created);
    MenuBarLayoutGroupsSection& section = groupsOf(*showPane());
    QLineEdit* field = section.nameField(created->id);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text().toStdString(), "Tools");
    int changes = 0;
    // Counts notifications instead of comparing names, so storing an equal name again would still
    // be noticed if it told the observers.
    const Subscription counted = groups.groupSet.observe([&](const MenuBarItemGroupSet&) { ++changes; });
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(changes, 0) << "Return without an edit sends the stored name, which changes nothing";
    field->setFocus();
    QTest::keyClicks(field, " Box  ");
    // Siri's leaving makes the group's row be drawn again in the middle of the edit. The unsent
    // text, with its trailing spaces, has to move to the new field.
    items.fill({{Section::visible, {one, bee}}, {Section::hidden, {two}}});
    settleWindows();
    // Fetched again because the redraw may have replaced the field, and the earlier pointer must
    // not be used after it.
    field = section.nameField(created->id);
    EXPECT_EQ(field->text().toStdString(), "Tools Box  ") << "redrawn for Siri's leaving";
    EXPECT_EQ(strayWindows(), 0u);
    EXPECT_EQ(groups.groupSet.get().groups.front().name, "Tools") << "nothing sent yet";
    QTest::keyClick(field, Qt::Key_Return);
    settleWindows();
    // Trimmed on sending and not while typing: "Tools Box  " becomes "Tools Box", and the field
    // then shows the stored form.
    EXPECT_EQ(groups.groupSet.get().groups.front().name, "Tools Box");
    field = section.nameField(created->id);
    EXPECT_EQ(field->text().toStdString(), "Tools Box");
    // Spaces alone trim to nothing, which is stored as no name at all and not as an empty one.
    field->clear();
    QTest::keyClicks(field, "   ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(groups.groupSet.get().groups.front().name, std::nullopt);
}

TEST_F(LayoutPaneTest, MembersNotRunningAreMarkedAndRemovingOneOfTwoOrUngroupingEndsTheRow) {
    const auto created = groups.createGroup(std::nullopt, std::vector{bee, siri});
    ASSERT_TRUE(created);
    // Neither member of the stored group is in the menu bar any more, yet its row must still be
    // there to edit.
    items.fill({{Section::visible, {one, two}}});
    MenuBarLayoutGroupsSection& section = groupsOf(*showPane());
    const auto* gone = section.findChild<QWidget*>("groupMember.com.apple.Siri:Siri");
    ASSERT_TRUE(gone);
    std::vector<std::string> texts;
    for (const QLabel* label : gone->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    // With no live item to take a display name from, the line falls back to the identifier, even
    // though a custom name is stored for Siri.
    EXPECT_THAT(texts, ElementsAre("com.apple.Siri:Siri", "not running"));
    press(gone->findChild<QToolButton*>("removeGroupMemberButton"));
    settleWindows();
    // A group needs two members. Removing Siri would leave Bee alone, so the manager drops the
    // whole group and the automatic one is the only row left.
    EXPECT_THAT(groups.groupSet.get().groups, IsEmpty()) << "one member left: the group goes";
    EXPECT_THAT(rowNames(section), ElementsAre(one.derivedDisplayName(platform.workspace())));

    const auto* automatic = section.findChild<QWidget*>("itemGroupRow.automatic:com.example.a");
    ASSERT_TRUE(automatic);
    // An automatic group follows from its application's items, so its row has no name to edit and
    // no member to remove. Ungrouping is the one action that this test finds on it.
    EXPECT_FALSE(automatic->findChild<QLineEdit*>());
    EXPECT_FALSE(automatic->findChild<QToolButton*>("removeGroupMemberButton"));
    press(automatic->findChild<QPushButton*>("ungroupButton"));
    settleWindows();
    EXPECT_THAT(section.rows(), IsEmpty());
    EXPECT_EQ(section.note()->text().toStdString(),
              "Pick two items below to group them. Grouped items always move together.");
    // Ungrouping stops the automatic group but leaves its items free, so either can still be
    // picked for a new group.
    pick(section.firstPicker(), one.displayName(platform.workspace()));
    EXPECT_EQ(section.firstSelection(), "com.example.a:One") << "its items stay offered";
}

}  // namespace
}  // namespace vell
