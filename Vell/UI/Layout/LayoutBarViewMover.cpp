/*
 * Moves views within a bar, sliding or at once, with a named child animation of each view as the
 * only record of its slide, so the mover itself holds no state.
 */
#include "Vell/UI/Layout/LayoutBarViewMover.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace vell {

namespace {

constexpr const char* kLayoutBarSlideName = "layoutBarSlide";

QPropertyAnimation* runningSlide(const QWidget& view) {
    auto* animation = view.findChild<QPropertyAnimation*>(kLayoutBarSlideName, Qt::FindDirectChildrenOnly);
    return animation && animation->state() == QAbstractAnimation::Running ? animation : nullptr;
}

void stopSlide(QWidget& view) {
    if (QPropertyAnimation* previous = runningSlide(view)) previous->stop();
}

}  // namespace

void AnimatedLayoutBarViewMover::slide(QWidget& view, QPoint to) {
    stopSlide(view);
    auto* animation = new QPropertyAnimation(&view, "pos", &view);
    animation->setObjectName(kLayoutBarSlideName);
    // No start value is set, so the slide sets out from where the view stands now, even partway
    // along a slide just stopped.
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void AnimatedLayoutBarViewMover::place(QWidget& view, QPoint to) {
    stopSlide(view);
    view.move(to);
}

bool AnimatedLayoutBarViewMover::isSliding(const QWidget& view) const { return runningSlide(view) != nullptr; }

}  // namespace vell
