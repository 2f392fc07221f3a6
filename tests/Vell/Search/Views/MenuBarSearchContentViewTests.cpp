/*
 * Drives the search panel's content through real widgets: it types into the field, clicks buttons
 * and reads back rows, labels and stored names. Items enter through the recording host's cache,
 * the panel's model carries query and colour, and the widgets are found by object name. Changes
 * reach the widgets over turns of the event loop, so the tests call settleWindows() between most
 * actions and the checks that follow. What a test needs at opening, such as items or permissions,
 * is put in place before open().
 */
#include "Vell/Search/Views/MenuBarSearchContentView.h"
#include "Vell/Search/Views/SearchBottomBarButton.h"
#include "Vell/UI/Kit/MenuBarItemContainer.h"
#include "Vell/UI/Kit/SectionedList.h"
#include "tests/Platform/Graphics/ImageTestSupport.h"
#include "tests/Vell/Search/SearchPanelTestSupport.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// The open panel on the MacBook, its content found by object name as a person's assistive tool would.
class MenuBarSearchContentViewTest : public SearchPanelFixture {
protected:
    // The host has to be connected before any test shows the panel, since the list's items come
    // from it.
    MenuBarSearchContentViewTest() { panel.setUp(host); }

    void open() {
        panel.show(screenOf(builtIn));
        settleWindows();
    }
    // Looks the content up afresh on each call, so the fixture holds no widget pointer that could
    // outlive its widget.
    QWidget& contentView() {
        auto* content = panel.window()->findChild<QWidget*>("searchContent");
        EXPECT_NE(content, nullptr);
        return *content;
    }
    template <class Widget>
    Widget* named(const char* name) {
        return contentView().findChild<Widget*>(name);
    }
    // The texts of the list's rows: a header's title or an item's name.
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        for (SectionedListRow* row : named<SectionedList>("searchList")->rowViews()) {
            // A header row is itself the label, while an item row holds its label deeper inside. A
            // row being renamed has no itemName label, which leaves a null pointer and the text
            // "(editing)".
            auto* label = row->content()->objectName() == "sectionHeader"
                              ? qobject_cast<QLabel*>(row->content())
                              : row->content()->findChild<QLabel*>("itemName");
            texts.push_back(label ? label->text().toStdString() : "(editing)");
        }
        return texts;
    }
    // The buttons on show, not those replaced in this turn.
    std::vector<std::string> itemButtons() {
        std::vector<std::string> names;
        for (auto* button : named<QWidget>("bottomBar")->findChildren<SearchBottomBarButton*>()) {
            // Replaced buttons stay children of the bar until their deferred deletion runs, so
            // hidden ones are passed over. The settings button is left out because it does not
            // depend on the selected item.
            if (!button->isHidden() && button->objectName() != "settingsButton") {
                names.push_back(button->objectName().toStdString());
            }
        }
        return names;
    }
};

TEST_F(MenuBarSearchContentViewTest, ItListsTheItemsFiltersAsThePersonTypesAndRenamesTheSelectedOne) {
    manageNamed({{MenuBarSectionName::visible, {searchPanelTestItem("Clock", 71), searchPanelTestItem("Wi-Fi", 72)}}});
    open();
    auto* field = named<QLineEdit>("searchField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholderText().toStdString(), "Search menu bar items\u2026");
    EXPECT_TRUE(field->hasFocus());
    // The items appear in the opposite order to the one they were given in, and sections without
    // items keep their headers as long as there is no query.
    EXPECT_THAT(rowTexts(), ElementsAre("Visible", "Wi-Fi", "Clock", "Hidden", "Always-Hidden"));
    EXPECT_THAT(itemButtons(), ElementsAre("editNameButton", "showItemButton"));
    EXPECT_NE(named<QCheckBox>("keepSearch"), nullptr);

    QTest::keyClicks(field, "clo");
    settleWindows();
    EXPECT_EQ(panel.model.searchText.get(), "clo");
    // With a query the headers go too, leaving just the matching item.
    EXPECT_THAT(rowTexts(), ElementsAre("Clock"));

    // No row is selected by hand here: the edit lands on Clock because the filtered list has it
    // selected.
    QTest::mouseClick(named<SearchBottomBarButton>("editNameButton"), Qt::LeftButton);
    settleWindows();
    EXPECT_THAT(itemButtons(), ElementsAre("discardButton", "confirmButton"));
    auto* rename = named<QLineEdit>("renameField");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->placeholderText().toStdString(), host.managedItems()[0].derivedDisplayName(platform.workspace()));
    EXPECT_EQ(rename->text().toStdString(), "Clock") << "seeded with the custom name";
    // Without selecting the seeded text first, the typed letters would be added to "Clock" instead
    // of replacing it.
    rename->selectAll();
    QTest::keyClicks(rename, "Time");
    QTest::keyClick(rename, Qt::Key_Return);
    settleWindows();
    // The whole dictionary is compared, which also shows that renaming one item leaves the other's
    // name in place.
    EXPECT_EQ(defaults.value("MenuBarItemCustomNames"),
              PlistValue(PlistDictionary{{host.managedItems()[0].tag.tagIdentifier(), std::string("Time")},
                                         {host.managedItems()[1].tag.tagIdentifier(), std::string("Wi-Fi")}}));
    // The row left by "clo" stays listed under its new name, although "Time" does not contain
    // those letters.
    EXPECT_THAT(rowTexts(), ElementsAre("Time"));
    EXPECT_THAT(itemButtons(), ElementsAre("editNameButton", "showItemButton"));
}

TEST_F(MenuBarSearchContentViewTest, WithoutManagedItemsItShowsTheLoadingViewWhateverTheQuery) {
    open();
    auto* area = qobject_cast<QStackedWidget*>(named<QWidget>("loadingView")->parentWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->currentWidget()->objectName().toStdString(), "loadingView");
    // A query that could match nothing must not switch to an empty list while there are no items
    // to search.
    panel.model.searchText.set("x");
    settleWindows();
    EXPECT_EQ(area->currentWidget()->objectName().toStdString(), "loadingView");
    host.manage({searchPanelTestItem("Clock", 71)});
    settleWindows();
    EXPECT_EQ(area->currentWidget()->objectName().toStdString(), "searchList");
}

TEST_F(MenuBarSearchContentViewTest, ACapturedPictureSitsOnTheColourOfTheBarUnderThePanelOnceThatIsCaptured) {
    launch("com.apple.dock");
    world.setScreenCaptureAllowed("com.dravik.Vell", true);
    // At scale 2 the picture of 40 by 44 pixels measures 20 by 22 points, the same as the item's
    // bounds set below.
    host.images = {{"Clock", CapturedImage{solidImage(40, 44, {0, 0, 0, 255}), 2}}};
    MenuBarItem clock = searchPanelTestItem("Clock", 71);
    clock.bounds = makeRect(0, 0, 20, 22);
    manageNamed({{MenuBarSectionName::visible, {clock}}});
    open();
    auto* container = named<MenuBarItemContainer>("capturedImage");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->width(), 20) << "the item's width";
    // The colour is not there yet when the panel opens; the container has to do without it until
    // the capture below.
    EXPECT_EQ(panel.model.averageColorInfo.get(), std::nullopt);

    // Twice the quiet period of simulated time is enough for the capture to have run.
    time.advance(MenuBarSearchModel::kScreenQuietPeriod * 2);
    settleWindows();
    const std::optional<MenuBarAverageColorInfo> captured = panel.model.averageColorInfo.get();
    ASSERT_TRUE(captured);
    // The container found before the capture is asked again, so the colour has to reach the view
    // already on show.
    EXPECT_EQ(container->look().background, captured->color);
}

TEST_F(MenuBarSearchContentViewTest, ABottomBarButtonIsDrawnFainterWhilePressed) {
    host.manage({searchPanelTestItem("Clock", 71)});
    open();
    auto* button = named<SearchBottomBarButton>("showItemButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->height(), SearchBottomBarButton::kHeight);
    // The opacity is read without a turn of the event loop in between, so it has to change within
    // the press and release handlers themselves.
    QTest::mousePress(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->opacity(), SearchBottomBarButton::kPressedOpacity);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
}

}  // namespace
}  // namespace vell::test
