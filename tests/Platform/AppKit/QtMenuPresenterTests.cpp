/*
 * Opens a model menu through the Qt presenter and inspects the `QMenu` that appears. Because
 * `popUp` waits until the menu closes, the checks sit in a timer callback queued beforehand, which
 * runs inside the open menu's event loop. That callback ends by choosing an item from the
 * keyboard, which lets `popUp` return and the recorded action be compared.
 */
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/QtMenuPresenter.h"
#include "Platform/AppKit/Responder.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/QtMenuActions.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::actionTitled;

class Target final : public Responder {
public:
    // Accepts every action, so `performed` shows all that was sent to it. The view is copied into
    // a string, as its text need not outlast the call.
    bool tryToPerform(std::string_view action, const MenuItem&) override {
        performed.emplace_back(action);
        return true;
    }
    std::vector<std::string> performed;
};

// The menu as a person sees it in Qt: its titles, shortcuts, symbols, check marks and enabled states, with the
// Option key swapping the alternate in; choosing an item sends its action.
TEST(QtMenuPresenterTest, ShowsTheModelAndSendsTheChosenAction) {
    test::offscreenApplication();
    QtMenuPresenter presenter;
    MenuPresenter::install(&presenter);
    Target target;
    Menu menu("Vell");
    menu.addItem({.title = "Search", .image = SymbolImage{"magnifyingglass", "Search"}, .action = "search", .target = &target,
                  .keyEquivalent = "f", .keyEquivalentModifierMask = EventFlags::control | EventFlags::shift});
    // A symbol name that is not known must leave the item without an icon, not keep it out of the
    // menu.
    menu.addItem({.title = "Unknown symbol", .image = SymbolImage{"no.such.symbol", "None"}, .action = "x", .target = &target,
                  .isEnabled = false});
    menu.addItem(MenuItem::separator());
    auto profiles = std::make_shared<Menu>();
    profiles->addItem({.title = "Work", .action = "apply", .target = &target, .state = ControlStateValue::on});
    profiles->addItem({.title = "Home", .action = "apply", .target = &target});
    menu.addItem({.title = "Profiles", .submenu = profiles});
    menu.addItem({.title = "Quit", .action = "terminate:", .target = &target, .keyEquivalent = "q"});
    menu.addItem({.title = "Restart", .action = "restart", .target = &target, .keyEquivalent = "q",
                  .keyEquivalentModifierMask = EventFlags::command | EventFlags::option, .isAlternate = true});

    // Must be queued before `popUp`, which does not return while the menu is open. The zero delay
    // makes it run as soon as the menu's event loop starts.
    QTimer::singleShot(0, [] {
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), "Vell");
        QAction* search = actionTitled(*shown, "Search");
        // Qt's portable names follow its Mac mapping: "Meta" stands for the Control key and "Ctrl"
        // for Command. Control-Shift-F therefore reads "Meta+Shift+F", and Command-Q below reads
        // "Ctrl+Q".
        EXPECT_EQ(search->shortcut().toString(QKeySequence::PortableText), "Meta+Shift+F");
        // Qt draws what follows the tab in the menu's shortcut column. The escapes are the Control
        // and Shift signs.
        EXPECT_EQ(search->text(), "Search\t\u2303\u21E7F");
        EXPECT_FALSE(search->icon().isNull());
        EXPECT_TRUE(actionTitled(*shown, "Unknown symbol")->icon().isNull());
        EXPECT_FALSE(actionTitled(*shown, "Unknown symbol")->isEnabled());
        EXPECT_TRUE(shown->actions().at(2)->isSeparator());
        QMenu* profiles = actionTitled(*shown, "Profiles")->menu();
        ASSERT_NE(profiles, nullptr);
        EXPECT_TRUE(actionTitled(*profiles, "Work")->isChecked());
        // An item that is off is not even checkable, whereas "Work", which is on, is checked.
        EXPECT_FALSE(actionTitled(*profiles, "Home")->isCheckable());
        QAction* quit = actionTitled(*shown, "Quit");
        QAction* restart = actionTitled(*shown, "Restart");
        EXPECT_EQ(quit->shortcut().toString(QKeySequence::PortableText), "Ctrl+Q");
        EXPECT_EQ(restart->shortcut().toString(QKeySequence::PortableText), "Ctrl+Alt+Q");
        // Drawn as a Mac menu draws them, where the platform's own text reads "Ctrl+Q".
        EXPECT_EQ(quit->text(), "Quit\t\u2318Q");
        EXPECT_EQ(restart->text(), "Restart\t\u2325\u2318Q");
        EXPECT_EQ(actionTitled(*profiles, "Work")->text(), "Work");
        // Both items of the pair are in the Qt menu at once; Option only swaps which is visible.
        EXPECT_TRUE(quit->isVisible());
        EXPECT_FALSE(restart->isVisible());

        // A press without a release, so Option is still held when the alternate is chosen.
        QTest::keyPress(shown, Qt::Key_Alt);
        EXPECT_FALSE(quit->isVisible());
        EXPECT_TRUE(restart->isVisible());
        shown->setActiveAction(restart);
        // Return triggers the active item and closes the menu, which ends the wait in `popUp`.
        QTest::keyClick(shown, Qt::Key_Return);
    });
    EXPECT_TRUE(menu.popUp({100, 24}));
    // Uninstalled before `presenter` goes out of scope, so that no later menu reaches a destroyed
    // object.
    MenuPresenter::install(nullptr);

    EXPECT_EQ(target.performed, std::vector<std::string>{"restart"});
}

}  // namespace
}  // namespace vell
