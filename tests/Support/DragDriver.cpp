/*
 * Puts itself in the presenter slot, receives the item when the code under test begins a drag, and
 * passes the test's moves and its drop or cancel to the tracker in session_. A non-null session_
 * means a drag is in progress, so both endings reset it.
 */
#include "tests/Support/DragDriver.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vell::test {

DragDriver::DragDriver() : previous_(DragPresenter::installed()) { DragPresenter::install(this); }

DragDriver::~DragDriver() {
    // A drag the test left open ends as the person would leave it, by Escape.
    if (session_) session_->cancel();
    DragPresenter::install(previous_);
}

void DragDriver::beginDraggingSession(DraggingItem item, QWidget& sourceView, DraggingSource& source,
                                      QPoint screenLocation) {
    EXPECT_FALSE(session_) << "a drag began while another was in progress";
    // Copied here, because the next line moves the item into the tracker.
    begun_.push_back({item, &sourceView});
    session_ = std::make_unique<DraggingSessionTracker>(std::move(item), sourceView, source, screenLocation);
}

DraggingSessionTracker& DragDriver::session() {
    if (!session_) throw std::logic_error("no drag in progress");
    return *session_;
}

void DragDriver::moveOver(QWidget& view, QPoint location) { session().moved(&view, view.mapToGlobal(location)); }

void DragDriver::moveOutside() { session().moved(nullptr, QPoint(-10000, -10000)); }

Qt::DropAction DragDriver::drop() {
    // The result is kept first, since the reset destroys the tracker.
    const Qt::DropAction performed = session().drop();
    session_.reset();
    return performed;
}

void DragDriver::cancel() {
    session().cancel();
    session_.reset();
}

}  // namespace vell::test
