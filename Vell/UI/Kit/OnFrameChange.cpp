/*
 * Reports a widget's size as a rectangle at the origin, through an event filter owned by that
 * widget. Resize events lead to report, which compares with the last frame told and calls back
 * only on a difference.
 */
#include "Vell/UI/Kit/OnFrameChange.h"

#include <QEvent>
#include <QWidget>

#include <optional>

namespace vell {

namespace {

// Watches the view's resizing, the only change of a frame in the view's own coordinates.
class FrameChangeHook : public QObject {
public:
    FrameChangeHook(QWidget& view, std::function<void(const Rect&)> perform)
        : QObject(&view), view_(view), perform_(std::move(perform)) {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::Resize) report();
        // False lets the view handle the event itself.
        return false;
    }

private:
    void report() {
        const Rect frame = makeRect(0, 0, view_.width(), view_.height());
        if (frame == reported_) return;
        // Stored before the callback, so that a resize made inside it is compared with this frame.
        // After 100 by 20, another 100 by 20 is silent.
        reported_ = frame;
        perform_(frame);
    }

    QWidget& view_;
    std::function<void(const Rect&)> perform_;
    // Empty until the first report, so even a first frame of zero size is told.
    std::optional<Rect> reported_;
};

}  // namespace

void onFrameChange(QWidget& view, std::function<void(const Rect& frame)> perform) {
    // The view owns the hook as its QObject parent.
    new FrameChangeHook(view, std::move(perform));
}

void onFrameChange(QWidget& view, Observable<Rect>& frame) {
    onFrameChange(view, [&frame](const Rect& changed) { frame.set(changed); });
}

}  // namespace vell
