#pragma once

#include "Platform/AppKit/DraggingSessionTracker.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QLabel;

namespace vell {

// Moves a drag with the person's pointer as the application's windows receive it: each move of the pointer goes
// to the drag (over the widget under it) and to no widget, the release drops and then reaches the widgets as
// usual, Escape cancels. The item's picture follows the pointer in a window that takes no input.
class PointerDragPresenter final : public QObject, public DragPresenter {
public:
    PointerDragPresenter();
    ~PointerDragPresenter() override;

    void beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                              QPoint screenLocation) override;
    bool isDragging() const override { return session_ != nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture(QPoint screenLocation);
    void finish();

    std::unique_ptr<DraggingSessionTracker> session_;
    std::unique_ptr<QLabel> picture_;
};

}  // namespace vell
