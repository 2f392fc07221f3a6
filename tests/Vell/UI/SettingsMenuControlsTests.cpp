/*
 * Exercises two settings rows that open a menu, one of commands, toggles and submenus and one that
 * picks a value, without a native menu on screen. A test queues its answers in the driver with
 * choose() or dismiss(), lays the row out offscreen and clicks its button. The driver keeps the
 * menu it was shown and the point it was shown at, then lets the queued answer act on it. An
 * answer therefore has to be queued before the click that opens its menu. Results are read from
 * what the items' closures wrote and from the menus the driver kept.
 */
#include "Vell/UI/Kit/ZelMenu.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "tests/Support/MenuDriver.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vell::test {
namespace {

using ::testing::ElementsAre;

// Menus answered by the driver, on widgets laid out offscreen.
class SettingsMenuControlsTest : public ::testing::Test {
protected:
    // Events are processed before returning so that the geometry read afterwards, such as the
    // button's place on the screen, is that of the finished layout.
    static void layOut(QWidget& widget, int width) {
        widget.resize(width, 40);
        widget.show();
        QCoreApplication::processEvents();
    }

    // Declared ahead of the other members so that the application exists before the test body
    // makes a widget, which Qt requires.
    QApplication& application = offscreenApplication();
    MenuDriver driver;
    // Filled by the items' closures as they run, so one list shows which ran, in what order and
    // how often.
    std::vector<std::string> ran;
};

TEST_F(SettingsMenuControlsTest, AMenuOpensOnAClickAndRunsTheChosenCommandToggleOrSubmenuItem) {
    bool showsIcons = false;
    ZelMenu menu("Actions", "Items",
                 {{.title = "Refresh", .image = SymbolImage{"arrow.triangle.2.circlepath", "Refresh"},
                   .action = [this] { ran.push_back("refresh"); }},
                  ZelMenuEntry::divider(),
                  {.title = "Show Icons", .action = [&showsIcons] { showsIcons = !showsIcons; },
                   .isOn = [&showsIcons] { return showsIcons; }},
                  {.title = "More", .submenu = {{.title = "Reset", .action = [this] { ran.push_back("reset"); }}}}});
    layOut(menu, 400);
    EXPECT_EQ(menu.indicator(), nullptr);
    // One answer for each of the four clicks, taken in order: the first runs Refresh, the second
    // turns Show Icons on, the third turns it off, and the fourth follows the path through More to
    // Reset. So showsIcons ends false and ran holds the two commands.
    driver.choose({"Refresh"});
    driver.choose({"Show Icons"});
    driver.choose({"Show Icons"});
    driver.choose({"More", "Reset"});
    for (int click = 0; click < 4; ++click) menu.button()->click();
    EXPECT_THAT(ran, ElementsAre("refresh", "reset"));
    EXPECT_FALSE(showsIcons) << "turned on, then off";
    ASSERT_EQ(driver.shownMenus().size(), 4u);
    EXPECT_THAT(MenuDriver::titlesShown(driver.shownMenus().front()), ElementsAre("Refresh", "-", "Show Icons", "More"));
    // isOn is asked anew for each menu. The first menu is made before any toggle and shows off;
    // the third, at index 2, is made after the second click turned the icons on and before its own
    // answer turns them off again.
    const Menu& first = driver.shownMenus().at(0);
    EXPECT_EQ(first.items.at(0).image->systemSymbolName, "arrow.triangle.2.circlepath") << "its icon beside the title";
    EXPECT_EQ(first.items.at(2).state, ControlStateValue::off);
    EXPECT_EQ(driver.shownMenus().at(2).items.at(2).state, ControlStateValue::on) << "a check item once turned on";
    // The button's height is one past its last row of pixels, so the menu starts right below the
    // button, at its left edge, in global coordinates.
    const QPoint below = menu.button()->mapToGlobal(QPoint(0, menu.button()->height()));
    EXPECT_EQ(driver.shownAt().front(), (Point{static_cast<double>(below.x()), static_cast<double>(below.y())}));
}

TEST_F(SettingsMenuControlsTest, WithAPrimaryActionAClickRunsItAndTheIndicatorStillOffersTheItems) {
    ZelMenu menu("Refresh", "", {{.title = "Reset", .action = [this] { ran.push_back("reset"); }}},
                 [this] { ran.push_back("primary"); });
    layOut(menu, 400);
    // With a primary action no answer is queued for this click, as it must not open a menu. The
    // items move to the indicator, which is null in a menu without such an action.
    menu.button()->click();
    EXPECT_THAT(ran, ElementsAre("primary"));
    EXPECT_TRUE(driver.shownMenus().empty());
    ASSERT_NE(menu.indicator(), nullptr);
    driver.choose({"Reset"});
    menu.indicator()->click();
    EXPECT_THAT(ran, ElementsAre("primary", "reset"));
}

TEST_F(SettingsMenuControlsTest, AnEmptyLabelGivesNoRowTitleAndTheButtonNeverStretches) {
    ZelMenu bare("Actions", "", {});
    ZelMenu titled("Actions", "Items", {});
    layOut(bare, 500);
    layOut(titled, 500);
    EXPECT_EQ(bare.rowTitle(), nullptr);
    // Searches for a label of any name, so an empty one left in the row would fail here as well.
    EXPECT_EQ(bare.findChild<QLabel*>(), nullptr);
    ASSERT_NE(titled.rowTitle(), nullptr);
    EXPECT_EQ(titled.rowTitle()->text(), "Items");
    EXPECT_EQ(titled.rowTitle()->geometry().left(), 0) << "the title at the leading end";
    const QWidget* control = titled.button()->parentWidget();
    // QRect::right() is left + width - 1, so in a row 500 wide a control flush with the trailing
    // end has 499 as its right edge.
    EXPECT_EQ(control->geometry().right(), titled.width() - 1) << "the button at the trailing end";
    EXPECT_EQ(control->width(), control->sizeHint().width()) << "at its own size";
    EXPECT_EQ(bare.button()->parentWidget()->width(), bare.button()->parentWidget()->sizeHint().width());
}

enum class Strategy { smart, timed, focused };

TEST_F(SettingsMenuControlsTest, APickerShowsTheChosenOptionMarkedAndWritesTheTagOfTheOneChosen) {
    Strategy stored = Strategy::timed;
    std::vector<Strategy> written;
    ZelPicker* picker = ZelPicker::make<Strategy>(
        "Strategy", {[&stored] { return stored; }, [&](Strategy chosen) { written.push_back(stored = chosen); }},
        {{"Smart", std::nullopt, Strategy::smart},
         {"Timed", SymbolImage{"gear", "Timed"}, Strategy::timed},
         {"Focused", std::nullopt, Strategy::focused}});
    std::unique_ptr<ZelPicker> owned(picker);
    layOut(*picker, 400);
    EXPECT_EQ(picker->rowTitle()->text(), "Strategy");
    EXPECT_TRUE(picker->button()->text().startsWith("Timed"));
    driver.choose({"Focused"});
    picker->button()->click();
    EXPECT_THAT(written, ElementsAre(Strategy::focused));
    EXPECT_TRUE(picker->button()->text().startsWith("Focused"));
    // This menu was made while Timed was still stored, so the mark is on index 1 although Focused
    // has been chosen since.
    const Menu& shown = driver.shownMenus().front();
    EXPECT_THAT(MenuDriver::titlesShown(shown), ElementsAre("Smart", "Timed", "Focused"));
    EXPECT_EQ(shown.items.at(1).state, ControlStateValue::on) << "the chosen one marked";
    EXPECT_EQ(shown.items.at(0).state, ControlStateValue::off);
    EXPECT_EQ(shown.items.at(1).image->systemSymbolName, "gear");
    driver.dismiss();
    picker->button()->click();
    EXPECT_THAT(written, ElementsAre(Strategy::focused)) << "a dismissed menu writes nothing";
}

}  // namespace
}  // namespace vell::test
