/*
 * Keeps what Qt has no setting for as dynamic properties of the widget, and works out from these
 * and the widget's type, flags and attributes what the window server is told. The setters only
 * store a value; Qt then sends the widget a DynamicPropertyChange event, and
 * isWindowServerProperty tells which names matter to a window already shown. A property that was
 * not set reads as an invalid QVariant, which converts to 0 or false.
 */
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QVariant>
#include <QWidget>

#include <cstring>

namespace vell {

namespace {

// A new property that a shown window has to take at the turn's end must be listed in
// isWindowServerProperty too.
constexpr char kLevelProperty[] = "vellWindowLevel";
constexpr char kCollectionBehaviorProperty[] = "vellCollectionBehavior";
constexpr char kKeyWhenActivatedProperty[] = "vellKeyWhenActivated";
constexpr char kAlphaProperty[] = "vellWindowAlpha";
constexpr char kReorderingsProperty[] = "vellWindowReorderings";
constexpr char kWindowNumberProperty[] = "vellWindowNumber";
constexpr char kBackgroundBlurProperty[] = "vellBackgroundBlurRadius";
constexpr char kMovableByBackgroundProperty[] = "vellMovableByWindowBackground";
// A Mac rounds its menus' corners by this many points.
constexpr double kMenuCornerRadius = 6;

std::uint64_t collectionBehaviorOf(const QWidget& window) {
    return window.property(kCollectionBehaviorProperty).toULongLong();
}

}  // namespace

OwnWindowTraits windowTraitsOf(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    // A tooltip shares the pop-up's level and its way of not activating, but lets the mouse
    // through and gets neither shadow nor rounded corners.
    const bool isPopUp = type == Qt::Popup || type == Qt::ToolTip;
    const QVariant level = window.property(kLevelProperty);
    const Qt::WindowFlags flags = window.windowFlags();
    // The parent may be any widget inside the window, so window() climbs to the top-level one. The
    // kinds below are tried in order: a sheet that also stays on top still takes its window's
    // level, and a sheet on a sheet asks down the chain until it reaches a window that is none.
    const QWidget* sheetOf = window.windowModality() == Qt::WindowModal && window.parentWidget()
                                 ? window.parentWidget()->window()
                                 : nullptr;
    // A sheet stands on its window, in front of it at its level: one on a floating popover is never behind it.
    const WindowLevel byKind = isPopUp                                              ? windowLevels::popUpMenu
                               : window.windowModality() == Qt::ApplicationModal ? windowLevels::modalPanel
                               : sheetOf                                         ? windowTraitsOf(*sheetOf).level
                               : flags.testFlag(Qt::WindowStaysOnTopHint)      ? windowLevels::floating
                                                                               : windowLevels::normal;
    // A level set on the widget wins over its kind's. Validity is tested, not the value, so that a
    // level set to 0 counts as set.
    return {.level = level.isValid() ? level.value<WindowLevel>() : byKind,
            .ignoresMouseEvents = type == Qt::ToolTip || flags.testFlag(Qt::WindowTransparentForInput),
            .preventsActivation = isPopUp || flags.testFlag(Qt::WindowDoesNotAcceptFocus) ||
                                  window.testAttribute(Qt::WA_ShowWithoutActivating),
            .collectionBehavior = collectionBehaviorOf(window),
            .hasShadow = type != Qt::ToolTip && !flags.testFlag(Qt::NoDropShadowWindowHint),
            .backgroundBlurRadius = window.property(kBackgroundBlurProperty).toDouble(),
            .cornerRadius = type == Qt::Popup ? kMenuCornerRadius : 0};
}

// WA_ShowWithoutActivating plays no part here: a panel shown that way becomes key by a click,
// although its traits keep it from activating the application.
bool becomesKeyWhenClicked(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    const Qt::WindowFlags flags = window.windowFlags();
    return type != Qt::Popup && type != Qt::ToolTip && !flags.testFlag(Qt::WindowTransparentForInput) &&
           !flags.testFlag(Qt::WindowDoesNotAcceptFocus);
}

// The property lifts only the bar that showing without activating sets. A pop-up or a window that
// takes no focus fails the click test first, whatever the property says.
bool becomesKeyWhenActivated(const QWidget& window) {
    return becomesKeyWhenClicked(window) && (!window.testAttribute(Qt::WA_ShowWithoutActivating) ||
                                             window.property(kKeyWhenActivatedProperty).toBool());
}

void setKeyWhenActivated(QWidget& window) { window.setProperty(kKeyWhenActivatedProperty, true); }

void setWindowLevel(QWidget& window, WindowLevel level) { window.setProperty(kLevelProperty, QVariant::fromValue(level)); }

// The bits are joined to those stored before: adding 4 to a stored 1 leaves 5. No call here takes
// a bit away again.
void addCollectionBehavior(QWidget& window, std::uint64_t behavior) {
    window.setProperty(kCollectionBehaviorProperty, QVariant::fromValue(collectionBehaviorOf(window) | behavior));
}

void setMovableByWindowBackground(QWidget& window) { window.setProperty(kMovableByBackgroundProperty, true); }

bool isMovableByWindowBackground(const QWidget& window) {
    return window.property(kMovableByBackgroundProperty).toBool();
}

void setWindowBackgroundBlurRadius(QWidget& window, double radius) {
    window.setProperty(kBackgroundBlurProperty, radius);
}

void setWindowAlpha(QWidget& window, double alpha) { window.setProperty(kAlphaProperty, alpha); }

double windowAlphaOf(const QWidget& window) {
    // An unset alpha would convert to 0 and make the window invisible, so it is told apart from
    // one set to 0.
    const QVariant alpha = window.property(kAlphaProperty);
    return alpha.isValid() ? alpha.toDouble() : 1.0;
}

// A count, not a flag: Qt sends no change event when a property is set to the value it has, so a
// flag set twice would go unnoticed the second time. A reader compares the count with the last one
// it took.
void reorderWindow(QWidget& window) {
    window.setProperty(kReorderingsProperty, QVariant::fromValue(reorderingsOf(window) + 1));
}

std::uint64_t reorderingsOf(const QWidget& window) { return window.property(kReorderingsProperty).toULongLong(); }

// Compares the characters, as the caller's pointer need not be one of these constants; the name
// must not be null. The collection behaviour is left out because it counts from the next showing.
bool isWindowServerProperty(const char* name) {
    return std::strcmp(name, kLevelProperty) == 0 || std::strcmp(name, kAlphaProperty) == 0 ||
           std::strcmp(name, kReorderingsProperty) == 0 || std::strcmp(name, kBackgroundBlurProperty) == 0;
}

WindowID windowNumberOf(const QWidget& window) { return window.property(kWindowNumberProperty).value<WindowID>(); }

// Storing the number changes a property as well, but one isWindowServerProperty does not list, so
// it is not taken for news to the window server.
void setWindowNumberOf(QWidget& window, WindowID number) {
    window.setProperty(kWindowNumberProperty, QVariant::fromValue(number));
}

}  // namespace vell
