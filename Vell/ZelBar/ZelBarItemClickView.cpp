/*
 * Pointer events drive a tooltip and the owner's hover callback: entering schedules the tooltip
 * with the delay held in the hooks, while leaving or pressing a button cancels it. The handlers
 * and refresh reach the controller through one accessor that builds it on first need; the
 * destructor tests the pointer instead, so that it does not build one only to cancel it.
 */
#include "Vell/ZelBar/ZelBarItemClickView.h"

#include <QMouseEvent>

namespace vell {

ZelBarItemClickView::ZelBarItemClickView(Hooks hooks, Screens& screens, QWidget* parent)
    : QWidget(parent), hooks_(std::move(hooks)), screens_(screens) {
    setAttribute(Qt::WA_Hover);
}

// The tooltip goes with the view, as the controller it owns does.
ZelBarItemClickView::~ZelBarItemClickView() {
    if (tooltipController_) tooltipController_->cancel();
}

void ZelBarItemClickView::refresh(Hooks hooks, const std::string& tooltipText) {
    hooks_ = std::move(hooks);
    // Stored before the accessor runs, since a controller made by that call is built from this
    // member.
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

void ZelBarItemClickView::mousePressEvent(QMouseEvent* event) {
    tooltipController().cancel();
    QWidget::mousePressEvent(event);
}

}  // namespace vell
