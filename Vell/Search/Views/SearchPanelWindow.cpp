#include "Vell/Search/Views/SearchPanelWindow.h"

#include "Platform/WindowServer/OwnWindowTraits.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QKeyEvent>
#include <QPalette>

namespace vell {

namespace {

// AppKit's floating level, above the normal windows.
constexpr WindowLevel kFloatingLevel = 3;
// Joins the active Space, stays out of window cycling, may stand beside a full-screen window.
constexpr std::uint64_t kSearchPanelCollectionBehavior = collectionBehaviors::moveToActiveSpace | 64 | 256;
// How far the window server blurs what lies behind the glass, in points.
constexpr double kGlassBlurRadius = 30;

// The glass, a little translucent over the blur of what lies behind it, and the primary and secondary texts on it,
// each keeping a contrast of at least 4.5:1 to the glass whatever lies behind.
struct SearchPanelColors {
    QColor glass;
    QColor text;
    QColor secondaryText;
};

SearchPanelColors searchPanelColors(SystemAppearance appearance) {
    if (appearance == SystemAppearance::dark) {
        return {QColor(40, 40, 42, 235), labelColors::primaryDark, QColor(235, 235, 245, 165)};
    }
    return {QColor(246, 246, 246, 235), labelColors::primary, QColor(60, 60, 67, 200)};
}

}  // namespace

SearchPanelWindow::SearchPanelWindow(std::function<void()> onCancel, std::function<void()> onResignKey)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint),
      onCancel_(std::move(onCancel)),
      onResignKey_(std::move(onResignKey)) {
    setObjectName("MenuBarSearchPanel");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowLevel(*this, kFloatingLevel);
    setWindowBackgroundBlurRadius(*this, kGlassBlurRadius);
    addCollectionBehavior(*this, kSearchPanelCollectionBehavior);
    setKeyWhenActivated(*this);
}

void SearchPanelWindow::setAppearance(SystemAppearance appearance) {
    const SearchPanelColors colors = searchPanelColors(appearance);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors.glass);
    palette.setColor(QPalette::Base, Qt::transparent);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, colors.text);
    }
    palette.setColor(QPalette::PlaceholderText, colors.secondaryText);
    setPalette(palette);
}

void SearchPanelWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    onCancel_();
}

bool SearchPanelWindow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::WindowDeactivate && isVisible()) onResignKey_();
    return handled;
}

}  // namespace vell
