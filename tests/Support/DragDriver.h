#pragma once

#include "Platform/AppKit/DraggingSessionTracker.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <vector>

namespace vell::test {

// The person's hand during a drag, for tests: installed as the drag presenter while it lives, it keeps each drag
// the code under test begins (what it carried, from which view) and moves the one in progress over the views the
// test names, then drops or cancels it. Moving over no view is moving outside the application's windows.
class DragDriver final : public DragPresenter {
public:
    struct Begun {
        DraggingItem item;
        QWidget* sourceView;
    };

    DragDriver();
    ~DragDriver() override;
    DragDriver(const DragDriver&) = delete;
    DragDriver& operator=(const DragDriver&) = delete;

    const std::vector<Begun>& begun() const { return begun_; }
    bool isDragging() const override { return session_ != nullptr; }

    // `location` in `view`'s coordinates.
    void moveOver(QWidget& view, QPoint location);
    void moveOutside();
    // The operation performed.
    Qt::DropAction drop();
    void cancel();

    void beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                              QPoint screenLocation) override;

private:
    DraggingSessionTracker& session();

    DragPresenter* previous_;
    std::vector<Begun> begun_;
    std::unique_ptr<DraggingSessionTracker> session_;
};

}  // namespace vell::test
