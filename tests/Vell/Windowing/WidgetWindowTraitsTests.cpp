/*
 * Checks what is read off a QWidget to describe its window to the window server: its level,
 * whether it takes the mouse or activates, its shadow, blur and corners. One test goes through a
 * table of window kinds and flags, the other follows a sheet to the level of the window it belongs
 * to. Neither shows its widgets, so the traits come from flags, attributes and stored settings
 * alone.
 */
#include "Vell/Windowing/WidgetWindowTraits.h"
#include "tests/Support/OffscreenApplication.h"

#include <gmock/gmock.h>

#include <QWidget>

#include <functional>

namespace vell {

// Found by the assertions beside the traits' own namespace, so a mismatch names the traits.
void PrintTo(const OwnWindowTraits& traits, std::ostream* out) {
    *out << "level " << traits.level << (traits.ignoresMouseEvents ? ", ignores the mouse" : "")
         << (traits.preventsActivation ? ", prevents activation" : "") << ", collection behaviour "
         << traits.collectionBehavior << (traits.hasShadow ? ", a shadow" : "") << ", blur "
         << traits.backgroundBlurRadius << ", corners " << traits.cornerRadius;
}

namespace test {
namespace {

TEST(WidgetWindowTraitsTest, AWindowStandsAndTakesTheMouseAsItsKindAndFlagsTell) {
    offscreenApplication();
    const struct {
        const char* what;
        std::function<void(QWidget&)> make;
        // Fields a row leaves out keep their defaults and are compared too, so each row also tells
        // what must not be set: the panel without its shadow expects nothing but defaults.
        OwnWindowTraits traits;
    } cases[] = {
        {"a plain window", [](QWidget&) {}, {.hasShadow = true}},
        {"a dialog", [](QWidget& window) { window.setWindowFlags(Qt::Dialog); }, {.hasShadow = true}},
        {"a dialog modal to the application",
         [](QWidget& window) {
             window.setWindowFlags(Qt::Dialog);
             window.setWindowModality(Qt::ApplicationModal);
         },
         {.level = windowLevels::modalPanel, .hasShadow = true}},
        {"a dialog modal to its window",
         [](QWidget& window) {
             window.setWindowFlags(Qt::Dialog);
             // Modal to a window, yet without a parent to stand over, so it is expected at the
             // ordinary level. The sheet in the test below has a parent and takes that window's
             // level.
             window.setWindowModality(Qt::WindowModal);
         },
         {.hasShadow = true}},
        {"a popover", [](QWidget& window) { window.setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint); },
         {.level = windowLevels::floating, .hasShadow = true}},
        {"a menu", [](QWidget& window) { window.setWindowFlags(Qt::Popup); },
         {.level = windowLevels::popUpMenu, .preventsActivation = true, .hasShadow = true, .cornerRadius = 6}},
        {"a panel without its shadow",
         [](QWidget& window) { window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint); },
         {}},
        {"a material", [](QWidget& window) { setWindowBackgroundBlurRadius(window, 20); },
         {.hasShadow = true, .backgroundBlurRadius = 20}},
        {"a tooltip", [](QWidget& window) { window.setWindowFlags(Qt::ToolTip); },
         {.level = windowLevels::popUpMenu, .ignoresMouseEvents = true, .preventsActivation = true}},
        {"transparent for input", [](QWidget& window) { window.setWindowFlags(Qt::Window | Qt::WindowTransparentForInput); },
         {.ignoresMouseEvents = true, .hasShadow = true}},
        {"taking no focus", [](QWidget& window) { window.setWindowFlags(Qt::Tool | Qt::WindowDoesNotAcceptFocus); },
         {.preventsActivation = true, .hasShadow = true}},
        {"shown without activating", [](QWidget& window) { window.setAttribute(Qt::WA_ShowWithoutActivating); },
         {.preventsActivation = true, .hasShadow = true}},
        {"at a level of its own", [](QWidget& window) { setWindowLevel(window, windowLevels::status); },
         {.level = windowLevels::status, .hasShadow = true}},
        {"a menu at a level of its own",
         [](QWidget& window) {
             window.setWindowFlags(Qt::Popup);
             // A level set by hand wins over the one the popup flag brings, while the rest of what
             // makes it a menu, the corners and the lack of activation, stays.
             setWindowLevel(window, windowLevels::mainMenu);
         },
         {.level = windowLevels::mainMenu, .preventsActivation = true, .hasShadow = true, .cornerRadius = 6}},
        {"moving to the active Space, and more",
         [](QWidget& window) {
             addCollectionBehavior(window, collectionBehaviors::moveToActiveSpace);
             // Added to the first behaviour and not put in its place: the row expects both, joined
             // by a bitwise or.
             addCollectionBehavior(window, 1);
         },
         {.collectionBehavior = collectionBehaviors::moveToActiveSpace | 1, .hasShadow = true}},
    };
    for (const auto& [what, make, traits] : cases) {
        SCOPED_TRACE(what);
        // A new window for each row, since flags and attributes set by one row would otherwise
        // carry over into the next.
        QWidget window;
        make(window);
        EXPECT_EQ(windowTraitsOf(window), traits);
    }
}

TEST(WidgetWindowTraitsTest, ASheetStandsAtTheLevelOfTheWindowItIsModalTo) {
    offscreenApplication();
    for (const WindowLevel level : {windowLevels::normal, windowLevels::floating, windowLevels::status}) {
        SCOPED_TRACE(level);
        QWidget window;
        setWindowLevel(window, level);
        // The sheet's parent is this widget inside the window, not the window itself, so the level
        // has to be looked up through the parent's window.
        QWidget inside(&window);
        // The dialog flag makes this a window of its own although it has a parent.
        QWidget sheet(&inside, Qt::Dialog);
        sheet.setWindowModality(Qt::WindowModal);
        EXPECT_EQ(windowTraitsOf(sheet).level, level);
    }
}

}  // namespace
}  // namespace test
}  // namespace vell
