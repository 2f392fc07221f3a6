/*
 * Drives the search's widgets offscreen with simulated keys and clicks and checks what they show.
 * The first fixture sets single views over a bare SearchModel: the field writes typed text to the
 * model and follows it back, and the results list turns groups into rows that report the chosen
 * entry. The second fixture hosts the whole settings view, where a chosen row also moves the
 * navigation state. There the sidebar changes a turn after the typing, so its tests run the loop
 * until idle before looking.
 */
#include "Platform/Notifications/NotificationCenter.h"
#include "Vell/Foundation/AppNavigationState.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/UI/Kit/LineLimitedLabel.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/UI/Settings/SearchViews.h"
#include "Vell/UI/Settings/SettingsView.h"
#include "tests/Support/DrawnColour.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace vell {
namespace {

using Pane = SettingsNavigationIdentifier;

const SearchEntry& searchViewEntry(std::string_view id) {
    return *std::ranges::find(SearchEntry::allEntries(), id, &SearchEntry::id);
}

// Copies the entries in the order given and does not look at an entry's own pane, so the caller
// decides which group it appears in.
SearchGroup searchViewGroup(Pane pane, std::initializer_list<std::string_view> ids) {
    SearchGroup group{.pane = pane, .entries = {}};
    for (const std::string_view id : ids) group.entries.push_back(searchViewEntry(id));
    return group;
}

// The search's views offscreen over a model on the test's main loop.
class SettingsSearchViewsTest : public test::VirtualTimeFixture {
protected:
    // Qt needs the application object before any widget is made; as a member it is there when a
    // test body starts.
    QApplication& application = test::offscreenApplication();
    SearchModel model;
};

TEST_F(SettingsSearchViewsTest, TheClearButtonShowsOnceTextIsTypedAndEmptiesTheField) {
    SearchField field(model);
    field.resize(200, 50);
    field.show();
    QLineEdit& text = *field.textField();
    QToolButton& clear = *field.clearButton();
    EXPECT_EQ(text.placeholderText(), "Search");
    EXPECT_EQ(clear.accessibleName(), "Clear search");
    EXPECT_FALSE(clear.isVisible()) << "nothing to clear: not shown, clicked or read out";
    // Taken while the button is hidden: the layout has to hold its place already, or the field
    // would shift when the first character brings the button up.
    const QRect place = clear.geometry();

    // The model keeps the blank untrimmed, and the button goes by that text, not by whether the
    // query counts as blank.
    QTest::keyClicks(&text, " ");
    EXPECT_EQ(model.searchText().get(), " ");
    EXPECT_TRUE(clear.isVisible()) << "a blank is text as typed";
    EXPECT_EQ(clear.geometry(), place) << "the button kept its place";
    QTest::keyClicks(&text, "zen");
    EXPECT_FALSE(model.displayedGroups().get().empty());

    QTest::mouseClick(&clear, Qt::LeftButton);
    EXPECT_EQ(model.searchText().get(), "");
    EXPECT_EQ(text.text(), "");
    EXPECT_TRUE(model.displayedGroups().get().empty());
    EXPECT_FALSE(clear.isVisible());

    // The other direction: a change made at the model has to reach the field.
    model.setSearchText("from elsewhere");
    EXPECT_EQ(text.text(), "from elsewhere");
}

TEST_F(SettingsSearchViewsTest, GroupsAreDividedOnlyBetweenEachOtherAndRowsShowTheirSectionElseDescription) {
    std::vector<std::string> chosen;
    const auto onSelect = [&](const SearchEntry& entry) { chosen.push_back(entry.id); };
    // A divider belongs to a gap, not to a group: one group has 0 of them, three have 2.
    for (const std::size_t count : {1u, 3u}) {
        std::vector<SearchGroup> groups{searchViewGroup(Pane::general, {"general.launchAtLogin"}),
                                        searchViewGroup(Pane::displays, {"general.zelBarLocationOnHotkey"}),
                                        searchViewGroup(Pane::hotkeys, {"hotkeys.toggleZenMode"})};
        groups.resize(count);
        const SearchResultsList list(groups, onSelect);
        EXPECT_EQ(list.findChildren<QWidget*>("settingsSearchGroup").size(), static_cast<qsizetype>(count));
        EXPECT_EQ(list.findChildren<QWidget*>("settingsSearchDivider").size(), static_cast<qsizetype>(count - 1));
    }

    const SearchResultsList list({searchViewGroup(Pane::general, {"general.launchAtLogin", "general.simpleMode"}),
                                  searchViewGroup(Pane::displays, {"general.zelBarLocationOnHotkey"})},
                                 onSelect);
    const auto rows = list.findChildren<QAbstractButton*>("settingsSearchResult");
    ASSERT_EQ(rows.size(), 3);
    // Collects the labels of one name within a row. An empty list means that the row has no such
    // label, not that it has a blank one.
    const auto texts = [](const QWidget* row, const char* name) {
        QStringList found;
        for (const QLabel* label : row->findChildren<QLabel*>(name)) found << label->text();
        return found;
    };
    EXPECT_EQ(texts(rows[0], "settingsSearchResultTitle"), QStringList{"Launch at Login"});
    EXPECT_TRUE(texts(rows[0], "settingsSearchResultSection").isEmpty()) << "neither: the title alone";
    EXPECT_TRUE(texts(rows[0], "settingsSearchResultDescription").isEmpty());
    EXPECT_EQ(texts(rows[1], "settingsSearchResultDescription"),
              QStringList{"Show a single curated settings page instead of the full sidebar."});
    EXPECT_EQ(texts(rows[2], "settingsSearchResultSection"), QStringList{"Global"}) << "the section, not both";
    EXPECT_TRUE(texts(rows[2], "settingsSearchResultDescription").isEmpty());
    const auto headers = list.findChildren<QLabel*>("settingsSearchGroupTitle");
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[1]->text(), "Displays");
}
// The field's symbols and texts take its window's appearance at each switch: drawn once, the glass and the clear
// button stayed near black on the dark window, and a style sheet held the field's texts to the light palette.
TEST_F(SettingsSearchViewsTest, TheFieldsSymbolsAndTextsTakeItsWindowsAppearanceAtEachSwitch) {
    QWidget window;
    auto* field = new SearchField(model, &window);
    const QLineEdit& text = *field->textField();
    const auto* glass = field->findChild<QLabel*>();
    ASSERT_NE(glass, nullptr);
    // Dark comes twice so that the switch is made in both directions and a symbol drawn just once
    // would be caught.
    for (const SystemAppearance shown : {SystemAppearance::dark, SystemAppearance::light, SystemAppearance::dark}) {
        const bool dark = shown == SystemAppearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        const QPalette palette = windowPalette(shown);
        // Set on the window alone: Qt hands the palette down to child widgets, and the field has
        // to let it through.
        window.setPalette(palette);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::PlaceholderText}) {
            EXPECT_EQ(text.palette().color(role), palette.color(role)) << role;
        }
        EXPECT_EQ(text.palette().color(QPalette::Base).alpha(), 0) << "the capsule shows through";
        const QToolButton& clear = *field->clearButton();
        for (const int ink : {test::inkLightness(glass->pixmap().toImage()),
                              test::inkLightness(clear.icon().pixmap(clear.iconSize()).toImage())}) {
            // One threshold serves both symbols: ink lighter than 160 is expected on the dark
            // window, 160 or darker on the light one.
            EXPECT_EQ(ink > 160, dark) << ink;
        }
    }
}

// In the sidebar's width a title wraps onto two lines at most, each shown whole, and a longer one ends in an
// ellipsis there: "Show on hover delay" reads as itself, not as "Show on hover" cut short.
// The line between two groups lies a shade off the list's window in either appearance, darker on the light window and
// lighter on the dark one, at each switch of it: the light hairline alone vanishes into the dark window.
TEST_F(SettingsSearchViewsTest, TheDividerBetweenGroupsTakesItsWindowsAppearanceAtEachSwitch) {
    SearchResultsList list({searchViewGroup(Pane::general, {"general.launchAtLogin"}),
                            searchViewGroup(Pane::displays, {"general.zelBarLocationOnHotkey"})},
                           [](const SearchEntry&) {});
    list.resize(300, 200);
    list.show();
    QCoreApplication::processEvents();
    // Gives the lightness of the line minus that of the window, sampled halfway along the line's
    // top edge. A negative result is a line darker than the window, a positive one a lighter line;
    // zero, a line that blends in, fails either way.
    const auto lineAgainstWindow = [&](SystemAppearance shown) {
        list.setPalette(windowPalette(shown));
        QCoreApplication::processEvents();
        const auto* line = list.findChild<QWidget*>("settingsSearchDivider")->findChild<QFrame*>();
        return test::drawnAt(list, *line, {line->width() / 2, 0}).lightness() -
               list.palette().color(QPalette::Window).lightness();
    };
    EXPECT_LT(lineAgainstWindow(SystemAppearance::light), 0);
    EXPECT_GT(lineAgainstWindow(SystemAppearance::dark), 0);
    EXPECT_LT(lineAgainstWindow(SystemAppearance::light), 0);
}

TEST_F(SettingsSearchViewsTest, ATitleWrapsOntoTwoWholeLinesAtMostInTheSidebarsWidthAndALongerOneEndsInAnEllipsis) {
    SearchResultsList list({searchViewGroup(Pane::general, {"general.showOnHover", "advanced.showOnHoverDelay",
                                                            "advanced.showAllSectionsOnUserDrag"})},
                           [](const SearchEntry&) {});
    list.resize(180, 600);
    list.show();
    QCoreApplication::processEvents();
    const auto titles = list.findChildren<LineLimitedLabel*>("settingsSearchResultTitle");
    ASSERT_EQ(titles.size(), 3);
    const auto shown = [&](qsizetype row) { return titles[row]->linesAt(titles[row]->width()); };
    // Joining the lines restores the title wherever it broke, so these two checks hold for one
    // line as well as two, provided nothing was cut.
    EXPECT_EQ(shown(0).join(" "), "Show on hover");
    EXPECT_EQ(shown(1).join(" "), "Show on hover delay");
    ASSERT_EQ(shown(2).size(), 2);
    EXPECT_TRUE(shown(2).back().endsWith(u'\u2026')) << shown(2).back().toStdString();
    for (const LineLimitedLabel* title : titles) {
        // The height must match the line count, such as twice the line spacing for two lines; a
        // smaller one would clip the last line.
        EXPECT_EQ(title->height(), title->linesAt(title->width()).size() * title->fontMetrics().lineSpacing())
            << title->text().toStdString() << ": every line shown whole";
    }
}

TEST_F(SettingsSearchViewsTest, AClickChoosesItsRowOnceAndAPressReleasedOutsideChoosesNothing) {
    std::vector<std::string> chosen;
    SearchResultsList list({searchViewGroup(Pane::hotkeys, {"hotkeys.toggleZenMode", "hotkeys.toggleAutoRehide"})},
                           [&](const SearchEntry& entry) { chosen.push_back(entry.id); });
    list.resize(220, 300);
    list.show();
    const auto rows = list.findChildren<QAbstractButton*>("settingsSearchResult");
    ASSERT_EQ(rows.size(), 2);
    QAbstractButton& row = *rows[1];
    QTest::mousePress(&row, Qt::LeftButton, {}, row.rect().center());
    // The release lands 40 pixels below the row's lower edge, so the press is given up: nothing is
    // reported and the row does not stay down.
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(row.width() / 2, row.height() + 40));
    EXPECT_THAT(chosen, ::testing::IsEmpty());
    EXPECT_FALSE(row.isDown());
    // Clicks 3 pixels in from the left edge, since the row has to answer there and not just at its
    // centre.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(3, row.height() / 2));
    EXPECT_THAT(chosen, ::testing::ElementsAre("hotkeys.toggleAutoRehide"));
}

TEST_F(SettingsSearchViewsTest, TheEmptyViewSaysNothingWasFound) {
    const SearchEmptyView empty;
    const auto* text = empty.findChild<QLabel*>("settingsSearchEmptyText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No settings found");
}

// The settings view's sidebar over a navigation state and general settings of its own.
class SettingsSidebarSearchTest : public SettingsSearchViewsTest {
protected:
    QWidget* sidebarShows() const {
        return view->findChild<QStackedWidget*>()->currentWidget();
    }
    // The sidebar shows what the typing found on the turn after it.
    void type(const char* text) {
        QLineEdit& field = *view->findChild<QLineEdit*>("settingsSearchText");
        // Selecting the old text makes the typed keys replace it; otherwise "zen" would be added
        // to the query before it.
        field.selectAll();
        QTest::keyClicks(&field, text);
        time.runUntilIdle();
    }

    // Members are built in this order and destroyed in reverse. The temporary home comes first,
    // ahead of the defaults, and the view last, since it is built over navigation, general and the
    // loop.
    test::TemporaryHome home{"settings-sidebar-search"};
    UserDefaults defaults{"com.dravik.Vell.settings-sidebar-search-test"};
    NotificationCenter notifications{loop};
    GeneralSettings general{notifications, defaults};
    AppNavigationState navigation{defaults};
    // The lambda is called at once, so the view is sized and shown before a test body starts.
    std::unique_ptr<SettingsView> view = [this] {
        auto made = std::make_unique<SettingsView>(navigation, general, loop);
        made->resize(950, 650);
        made->show();
        return made;
    }();
};

// A blank query and an unmatched one both leave the model without groups, so the sidebar has to
// tell them apart to show the panes for one and the empty view for the other. The last step checks
// that it leaves the empty view again.
TEST_F(SettingsSidebarSearchTest, TheSidebarShowsThePanesForABlankQueryTheResultsForMatchesElseTheEmptyView) {
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSidebar");
    type("   ");
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSidebar");
    type("overflow");
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSearchResults");
    type("qqqqxxxxzzzz");
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSearchEmpty");
    type("zen");
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSearchResults");
}

TEST_F(SettingsSidebarSearchTest, AChosenResultOpensItsPaneWithItsDisclosureAndEmptiesTheQuery) {
    // Types a query, waits for the results and clicks the topmost. The ASSERT returns from the
    // lambda alone, so after a failure the test body still goes on.
    const auto clickFirst = [&](const char* query) {
        type(query);
        time.runUntilIdle();
        auto rows = sidebarShows()->findChildren<QAbstractButton*>("settingsSearchResult");
        ASSERT_FALSE(rows.empty()) << query;
        QTest::mouseClick(rows.front(), Qt::LeftButton);
        time.runUntilIdle();
    };
    // Starts on a pane other than the expected ones, so that arriving at the layout pane is a real
    // change.
    navigation.settingsNavigationIdentifier.set(Pane::about);
    clickFirst("Move items that don't fit");
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::menuBarLayout);
    EXPECT_EQ(navigation.requestedSettingsDisclosure.get(), SettingsDisclosure::advancedLayoutControls);
    EXPECT_EQ(view->searchModel().searchText().get(), "");
    EXPECT_EQ(view->findChild<QLineEdit*>("settingsSearchText")->text(), "");
    EXPECT_EQ(sidebarShows()->objectName(), "settingsSidebar");
    // Row 2, counted from 0: the selection in the sidebar's list has to follow the navigation
    // state.
    EXPECT_EQ(view->findChild<QListWidget*>("settingsSidebar")->currentRow(), 2);

    // This entry asks for no disclosure, so choosing it must also clear the request left by the
    // choice before.
    clickFirst("Show on click");
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::general);
    EXPECT_EQ(navigation.requestedSettingsDisclosure.get(), std::nullopt) << "withdrawn";

    // The pane value stays the same this time, so emptying the query must not hinge on a change of
    // pane.
    clickFirst("Launch at Login");
    EXPECT_EQ(navigation.settingsNavigationIdentifier.get(), Pane::general) << "the pane already shown";
    EXPECT_EQ(view->searchModel().searchText().get(), "");
    EXPECT_TRUE(view->searchModel().displayedGroups().get().empty());
}

}  // namespace
}  // namespace vell
