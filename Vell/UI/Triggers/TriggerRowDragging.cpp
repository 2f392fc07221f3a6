/*
 * Shows a trigger row's part in the priority drag and passes drags between the row and the pane.
 * Mouse events reach it through an event filter on the row, the leading block and the arrows: a
 * press is remembered, and a move far enough from it starts a dragging session with the item the
 * provider gives. Drags that come over the row go to the drop delegate. Provider, delegate and row
 * state are replaced by each update, and until the first one no drag begins and no drop is taken.
 */
#include "Vell/UI/Triggers/TriggerRowDragging.h"

#include "Vell/UI/Triggers/TriggerDragCard.h"
#include "Vell/UI/Triggers/TriggerDragOutline.h"
#include "Vell/UI/Triggers/TriggerDropLine.h"
#include "Vell/UI/Triggers/TriggerPriorityDragType.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace vell {

// The row and the leading block are kept by reference, so both must outlive this object.
TriggerRowDragging::TriggerRowDragging(QWidget& row, QVBoxLayout& stack, QWidget& card, QWidget& leadingBlock)
    : row_(row),
      leadingBlock_(leadingBlock),
      above_(new TriggerDropLine),
      below_(new TriggerDropLine),
      outline_(new TriggerDragOutline(card)) {
    above_->setObjectName("triggerDropLineAbove");
    below_->setObjectName("triggerDropLineBelow");
    // An explicit hide keeps a line hidden when its parent is shown later, so no line appears
    // before an update asks for one.
    above_->hide();
    below_->hide();
    stack.insertWidget(0, above_);
    stack.addWidget(below_);
    row_.installEventFilter(this);
    leadingBlock_.installEventFilter(this);
    // Only the buttons in the block at this moment are watched; one added later would need its own
    // filter.
    for (QAbstractButton* arrow : leadingBlock_.findChildren<QAbstractButton*>()) arrow->installEventFilter(this);
    registerDraggingDestination(row_, {triggerPriorityDragType()}, *this);
}

TriggerRowDragging::~TriggerRowDragging() { unregisterDraggingDestination(row_); }

void TriggerRowDragging::update(const TriggerRowState& state, std::function<DraggingItem()> dragProvider,
                                std::optional<TriggerPriorityDropDelegate> dropTarget) {
    state_ = state;
    dragProvider_ = std::move(dragProvider);
    dropTarget_ = std::move(dropTarget);
    // An empty placement equals neither value, so both lines hide when the row is not the drop
    // target.
    above_->setVisible(state.dropIndicatorPlacement == TriggerDropIndicatorPlacement::above);
    below_->setVisible(state.dropIndicatorPlacement == TriggerDropIndicatorPlacement::below);
    outline_->setShown(state.isDragging);
}

QWidget* TriggerRowDragging::dragSource() const {
    if (!state_) return nullptr;
    return state_->isCollapsed ? &row_ : &leadingBlock_;
}

// Presses and moves that the controls under the pointer leave alone reach the source as they pass upwards; the move
// arrows, which take their own, are watched themselves: a click on one moves one step, a drag from it drags.
bool TriggerRowDragging::eventFilter(QObject* watched, QEvent* event) {
    auto* arrow = qobject_cast<QAbstractButton*>(watched);
    // An arrow passes even while the row is collapsed and the source is the whole row, because a
    // button accepts its own presses and they never reach the row.
    if (watched != dragSource() && !(arrow && leadingBlock_.isAncestorOf(arrow))) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* press = static_cast<QMouseEvent*>(event);
            // The press is only noted and still goes on to its widget, so a plain click keeps
            // working.
            if (press->button() == Qt::LeftButton) pressedAt_ = press->globalPosition().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint at = move->globalPosition().toPoint();
            // The distance is across plus down: with a start distance of 10, a move of 6 across
            // and 3 down gives 9 and remains a click.
            if (!pressedAt_ || !(move->buttons() & Qt::LeftButton) ||
                (at - *pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
                return false;
            }
            // Forgetting the press first means that further moves with the button held cannot
            // begin a second drag.
            pressedAt_.reset();
            // Let go without a click when the drag's release comes back to it.
            if (arrow) arrow->setDown(false);
            beginDrag(at);
            return true;
        }
        case QEvent::MouseButtonRelease:
            pressedAt_.reset();
            return false;
        default:
            return false;
    }
}

void TriggerRowDragging::beginDrag(QPoint screenLocation) {
    QWidget* source = dragSource();
    // These checks come before the provider is called, because calling it already begins the
    // pane's drag. A source also implies a stored state, which the card below reads.
    if (!source || !dragProvider_) return;
    DraggingItem item = dragProvider_();
    item.frame = source->rect();
    item.image = triggerDragCard(*state_, source->window()->palette(), source->devicePixelRatioF());
    beginDraggingSession(std::move(item), *source, *this, screenLocation);
}

Qt::DropActions TriggerRowDragging::draggingSourceOperations(bool) const { return Qt::MoveAction; }

// The pane's drag state tells how the drag goes; the row has nothing of its own to do at either end.
void TriggerRowDragging::draggingSessionWillBegin(QPoint) {}
void TriggerRowDragging::draggingSessionEnded(QPoint, Qt::DropAction) {}

// Entering proposes what moving within the row would.
Qt::DropAction TriggerRowDragging::draggingEntered(const DraggingInfo& info) {
    if (!dropTarget_) return Qt::IgnoreAction;
    dropTarget_->dropEntered(info);
    return dropTarget_->dropUpdated(info);
}

Qt::DropAction TriggerRowDragging::draggingUpdated(const DraggingInfo& info) {
    return dropTarget_ ? dropTarget_->dropUpdated(info) : Qt::IgnoreAction;
}

void TriggerRowDragging::draggingExited(const DraggingInfo& info) {
    if (dropTarget_) dropTarget_->dropExited(info);
}

bool TriggerRowDragging::performDragOperation(const DraggingInfo& info) {
    return dropTarget_ && dropTarget_->performDrop(info);
}

void TriggerRowDragging::draggingEnded(const DraggingInfo&) {}

}  // namespace vell
