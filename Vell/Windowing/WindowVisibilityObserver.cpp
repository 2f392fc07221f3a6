/*
 * Reports a window's visibility to a handler through an event filter, while the window's
 * `destroyed` signal covers the end of its life.
 */
#include "Vell/Windowing/WindowVisibilityObserver.h"

#include <QEvent>

namespace vell {

WindowVisibilityObserver::WindowVisibilityObserver(QWidget& window, Handler handler)
    : window_(&window), handler_(std::move(handler)) {
    window.installEventFilter(this);
    destroyed_ = connect(&window, &QObject::destroyed, [this] { handler_(false); });
    handler_(window.isVisible());
}

WindowVisibilityObserver::~WindowVisibilityObserver() {
    disconnect(destroyed_);
    // The guarded pointer is null once the window is gone, and there is then no filter to remove.
    if (window_) window_->removeEventFilter(this);
}

bool WindowVisibilityObserver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        handler_(window_->isVisible());
    }
    return false;
}

}  // namespace vell
