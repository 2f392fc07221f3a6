/*
 * Turns raw pointer events into hover reports, tooltip timing and click actions. Entering
 * schedules the tooltip, and leaving or pressing cancels it. A press stores its time and place in
 * its button's record, which the release is then measured against.
 */
#include "Vell/ZelBar/Views/ZelBarItemClickView.h"

#include "Vell/Foundation/MenuBarHitTests.h"

#include <QMouseEvent>

#include <cmath>

namespace vell {

namespace {

// The pointer where the window server has it, not where the event says.
Point clickViewPointer() { return MenuBarHitTests::pointerLocation().value_or(Point{}); }

}  // namespace

bool ZelBarItemClickView::PressRecord::isClickReleasedAt(ContinuousInstant now, Point pointer) const {
    // A move of 3 across and 4 down is a travel of exactly 5, which no longer counts as a click.
    const double travel = std::hypot(pointer.x - location.x, pointer.y - location.y);
    return now - date < kLongestPress && travel < kLargestTravel;
}

ZelBarItemClickView::ZelBarItemClickView(Hooks hooks, Screens& screens, QWidget* parent)
    : QWidget(parent),
      hooks_(std::move(hooks)),
      screens_(screens),
      leftPress_{ContinuousClock::now(), {}},
      rightPress_{ContinuousClock::now(), {}} {
    setAttribute(Qt::WA_Hover);
}

// The tooltip goes with the view, as the controller it owns does.
ZelBarItemClickView::~ZelBarItemClickView() {
    // A tooltip still pending or showing is cancelled while its controller exists.
    if (tooltipController_) tooltipController_->cancel();
}

void ZelBarItemClickView::refresh(Hooks hooks, const std::string& tooltipText) {
    // The press records stay as they are, so a refresh between press and release keeps the click,
    // which then runs the new action.
    hooks_ = std::move(hooks);
    // Stored before the controller is asked for, since one made here takes its first text from
    // this member.
    tooltipText_ = tooltipText;
    tooltipController().setText(tooltipText);
}

CustomTooltipController& ZelBarItemClickView::tooltipController() {
    if (!tooltipController_) tooltipController_ = std::make_unique<CustomTooltipController>(*this, tooltipText_, screens_);
    return *tooltipController_;
}

void ZelBarItemClickView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    tooltipController().scheduleShow(hooks_.tooltipDelay);
    if (hooks_.onHover) hooks_.onHover(true);
}

void ZelBarItemClickView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    tooltipController().cancel();
    if (hooks_.onHover) hooks_.onHover(false);
}

ZelBarItemClickView::PressRecord* ZelBarItemClickView::recordOf(Qt::MouseButton button) {
    if (button == Qt::LeftButton) return &leftPress_;
    if (button == Qt::RightButton) return &rightPress_;
    return nullptr;
}

void ZelBarItemClickView::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Comes before the button is looked up, so a press of any button ends the tooltip.
    tooltipController().cancel();
    PressRecord* record = recordOf(event->button());
    // QWidget's handler has already ignored the event, so another button's press passes on to the
    // parent.
    if (!record) return;
    *record = {ContinuousClock::now(), clickViewPointer()};
    // The picture's own press: a drag from it does not move the bar as one from its background does.
    event->accept();
}

void ZelBarItemClickView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    const PressRecord* record = recordOf(event->button());
    if (!record || !record->isClickReleasedAt(ContinuousClock::now(), clickViewPointer())) return;
    const std::function<void()>& action =
        event->button() == Qt::LeftButton ? hooks_.leftClickAction : hooks_.rightClickAction;
    // Calling an empty std::function throws, so a button without an action does nothing.
    if (action) action();
}

}  // namespace vell
