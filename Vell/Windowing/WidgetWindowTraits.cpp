#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QVariant>
#include <QWidget>

namespace vell {

namespace {

constexpr char kLevelProperty[] = "vellWindowLevel";
constexpr char kCollectionBehaviorProperty[] = "vellCollectionBehavior";
constexpr char kKeyWhenActivatedProperty[] = "vellKeyWhenActivated";

std::uint64_t collectionBehaviorOf(const QWidget& window) {
    return window.property(kCollectionBehaviorProperty).toULongLong();
}

}  // namespace

OwnWindowTraits windowTraitsOf(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    const bool isPopUp = type == Qt::Popup || type == Qt::ToolTip;
    const QVariant level = window.property(kLevelProperty);
    const Qt::WindowFlags flags = window.windowFlags();
    return {.level = level.isValid() ? level.value<WindowLevel>() : isPopUp ? windowLevels::popUpMenu : windowLevels::normal,
            .ignoresMouseEvents = type == Qt::ToolTip || flags.testFlag(Qt::WindowTransparentForInput),
            .preventsActivation = isPopUp || flags.testFlag(Qt::WindowDoesNotAcceptFocus) ||
                                  window.testAttribute(Qt::WA_ShowWithoutActivating),
            .collectionBehavior = collectionBehaviorOf(window)};
}

bool becomesKeyWhenClicked(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    const Qt::WindowFlags flags = window.windowFlags();
    return type != Qt::Popup && type != Qt::ToolTip && !flags.testFlag(Qt::WindowTransparentForInput) &&
           !flags.testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool becomesKeyWhenActivated(const QWidget& window) {
    return becomesKeyWhenClicked(window) && (!window.testAttribute(Qt::WA_ShowWithoutActivating) ||
                                             window.property(kKeyWhenActivatedProperty).toBool());
}

void setKeyWhenActivated(QWidget& window) { window.setProperty(kKeyWhenActivatedProperty, true); }

void setWindowLevel(QWidget& window, WindowLevel level) { window.setProperty(kLevelProperty, QVariant::fromValue(level)); }

void addCollectionBehavior(QWidget& window, std::uint64_t behavior) {
    window.setProperty(kCollectionBehaviorProperty, QVariant::fromValue(collectionBehaviorOf(window) | behavior));
}

}  // namespace vell
