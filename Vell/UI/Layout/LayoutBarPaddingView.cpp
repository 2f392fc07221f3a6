#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include "Platform/Screens/Screens.h"
#include "Vell/UI/Kit/OnWindowChange.h"
#include "Vell/UI/Layout/LayoutBarDragType.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/NotchIndicatorView.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace vell {

LayoutBarPaddingView::LayoutBarPaddingView(const LayoutBarItemSource& source, MenuBarSectionName section,
                                           LayoutBarViewMover& mover, QWidget* parent)
    : QWidget(parent), source_(source), section_(section),
      container_(new LayoutBarContainer(source, section, mover, this)) {
    container_->installEventFilter(this);
    registerDraggingDestination(*this, {layoutBarItemDragType()}, *this);
    setUpNotchObservers();
    updateNotchIndicator();
    onWindowChange(*this, [this](QWidget* window) {
        if (window) updateNotchIndicator();
    });
}

LayoutBarPaddingView::~LayoutBarPaddingView() { unregisterDraggingDestination(*this); }

// Only the visible bar can show the notch; it follows the screens' changes, its own window's moves between screens
// and the menu bar's colour.
void LayoutBarPaddingView::setUpNotchObservers() {
    if (section_ != MenuBarSectionName::visible) return;
    notchObservers_.push_back(
        source_.screens().parameterChanges().sink([this](ScreenParametersChange) { updateNotchIndicator(); }));
    notchObservers_.push_back(source_.averageColorInfo().publisher().sink(
        [this](const std::optional<MenuBarAverageColorInfo>& info) {
            followAverageColour(info ? std::optional(info->color) : std::nullopt);
        }));
}

// A colour published again unchanged leaves the indicator as it is.
void LayoutBarPaddingView::followAverageColour(const std::optional<CGColor>& colour) {
    if (colour == lastHandledColour_) return;
    lastHandledColour_ = colour;
    if (notchView_) notchView_->setAverageColorInfo(source_.averageColorInfo().get());
}

void LayoutBarPaddingView::updateNotchIndicator() {
    if (section_ != MenuBarSectionName::visible) {
        removeNotchIndicator();
        return;
    }
    const std::optional<Screen> screen = source_.menuBarScreen();
    if (!screen || !screen->auxiliaryTopLeftArea || !screen->auxiliaryTopRightArea) {
        removeNotchIndicator();
        return;
    }
    const double notchMinX = screen->auxiliaryTopLeftArea->maxX();
    const double notchMaxX = screen->auxiliaryTopRightArea->minX();
    const double trailingGap = std::max(0.0, screen->frame.maxX() - notchMaxX - 24);
    const double leftExtent = std::max(0.0, screen->frame.maxX() - notchMinX);
    notchLayout_ = NotchLayout{.width = notchMaxX - notchMinX + 24,
                               .trailing = trailingGap + kMargin,
                               .minimumWidth = leftExtent + kMargin};
    if (notchView_) {
        notchView_->show();
        notchView_->setAverageColorInfo(source_.averageColorInfo().get());
    } else {
        notchView_ = new NotchIndicatorView(source_.averageColorInfo().get(), this);
        notchView_->lower();
        notchView_->show();
    }
    layOut();
}

void LayoutBarPaddingView::removeNotchIndicator() {
    notchLayout_.reset();
    delete std::exchange(notchView_, nullptr);
    layOut();
}

// The container and the indicator both hang from this view's trailing edge. Weaker than those edges (priority 750),
// the container's leading edge stands at or after the indicator's trailing edge: it holds whenever the visible items
// fit right of the notch, and gives way, the items lying over the indicator, when they do not. Both edges it compares
// are rounded down alike, so that whole points never break it where it holds.
void LayoutBarPaddingView::layOut() {
    const QSize bar = container_->size();
    const double leastWidth = bar.width() + kMargin + containerLeadingInset();
    const double notchWidth = notchLayout_ ? notchLayout_->minimumWidth : 0;
    setMinimumWidth(static_cast<int>(std::ceil(std::max(leastWidth, notchWidth))));
    container_->move(static_cast<int>(std::floor(width() - kMargin - bar.width())), (height() - bar.height()) / 2);
    if (notchView_ && notchLayout_) {
        const int indicatorWidth = static_cast<int>(std::lround(notchLayout_->width));
        const int indicatorTrailing = static_cast<int>(std::floor(width() - notchLayout_->trailing));
        notchView_->setGeometry(indicatorTrailing - indicatorWidth, 0, indicatorWidth, height());
    }
}

void LayoutBarPaddingView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

bool LayoutBarPaddingView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Resize) layOut();
    return QWidget::eventFilter(watched, event);
}

// Qt tells every widget of a window that moved to another screen.
bool LayoutBarPaddingView::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal && section_ == MenuBarSectionName::visible) {
        updateNotchIndicator();
    }
    return QWidget::event(event);
}

Qt::DropAction LayoutBarPaddingView::forwardDrag(const DraggingInfo& info, LayoutBarContainer::DragPhase phase) {
    auto* source = qobject_cast<QWidget*>(info.sourceView.data());
    return container_->updateArrangedViewsForDrag(dynamic_cast<LayoutBarArrangedWidget*>(source),
                                                  container_->mapFrom(this, info.location), phase);
}

}  // namespace vell
