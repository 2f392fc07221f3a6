/*
 * Hangs an event filter on a widget and reports the hosting window when a parent change brings a
 * different one. The hook is a QObject child of the view, so Qt deletes it along with the view.
 */
#include "Vell/UI/OnWindowChange.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vell {

namespace {

// Watches the view's parent changes, which is how a Qt widget enters or leaves a window.
class WindowChangeHook : public QObject {
public:
    WindowChangeHook(QWidget& view, std::function<void(QWidget&)> action)
        : QObject(&view), view_(view), action_(std::move(action)) {
        view.installEventFilter(this);
        // A view already inside a window is reported at once, during construction.
        check();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::ParentChange) check();
        return false;
    }

private:
    void check() {
        // window() of a parentless widget is the widget itself, so the parent is tested first.
        QWidget* window = view_.parentWidget() ? view_.window() : nullptr;
        if (window == hostingWindow_) return;
        hostingWindow_ = window;
        if (window) action_(*window);
    }

    QWidget& view_;
    std::function<void(QWidget&)> action_;
    QPointer<QWidget> hostingWindow_;
};

}  // namespace

void onWindowChange(QWidget& view, std::function<void(QWidget& window)> action) {
    new WindowChangeHook(view, std::move(action));
}

}  // namespace vell
