#pragma once

#include "Platform/AppKit/DraggingSession.h"
#include "Vell/UI/Triggers/TriggerPriorityDropDelegate.h"
#include "Vell/UI/Triggers/TriggersPaneModel.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vell {

class TriggerDragOutline;
class TriggerDropLine;

// A trigger row's part in the priority drag. Its drag source is the whole row while collapsed and the header's
// leading block (handle, number, move arrows) while expanded: pressing there and moving the pointer begins a drag
// with what the pane's provider gives and the drag card as its picture. The row takes drags of the
// trigger-priority type only and hands them to the delegate of the latest rendering. It shows the drop line above
// or below its card and the dragged row's outline as the pane says. Main thread only.
class TriggerRowDragging final : public QObject, public DraggingSource, public DraggingDestination {
public:
    // Puts the lines at both ends of `stack` (the row's own layout, holding `card`) and the outline over `card`.
    TriggerRowDragging(QWidget& row, QVBoxLayout& stack, QWidget& card, QWidget& leadingBlock);
    ~TriggerRowDragging() override;

    // What the pane says for this rendering. `dragProvider` begins the pane's drag and answers what it carries.
    void update(const TriggerRowState& state, std::function<DraggingItem()> dragProvider,
                std::optional<TriggerPriorityDropDelegate> dropTarget);

    QWidget* dragSource() const;
    TriggerDropLine* lineAbove() const { return above_; }
    TriggerDropLine* lineBelow() const { return below_; }
    TriggerDragOutline* outline() const { return outline_; }

    Qt::DropActions draggingSourceOperations(bool outsideApplication) const override;
    void draggingSessionWillBegin(QPoint screenLocation) override;
    void draggingSessionEnded(QPoint screenLocation, Qt::DropAction operation) override;

    Qt::DropAction draggingEntered(const DraggingInfo& info) override;
    Qt::DropAction draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo& info) override;
    bool performDragOperation(const DraggingInfo& info) override;
    void draggingEnded(const DraggingInfo& info) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beginDrag(QPoint screenLocation);

    QWidget& row_;
    QWidget& leadingBlock_;
    TriggerDropLine* above_;
    TriggerDropLine* below_;
    TriggerDragOutline* outline_;
    std::optional<TriggerRowState> state_;
    std::function<DraggingItem()> dragProvider_;
    std::optional<TriggerPriorityDropDelegate> dropTarget_;
    std::optional<QPoint> pressedAt_;
};

}  // namespace vell
