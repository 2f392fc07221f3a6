#include "Vell/UI/Kit/OnWindowChange.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vell {

namespace {

// Watches the view's parent changes, which is how a Qt widget enters or leaves a window.
class WindowChangeHook : public QObject {
public:
    WindowChangeHook(QWidget& view, std::function<void(QWidget*)> action)
        : QObject(&view), view_(view), action_(std::move(action)) {
        view.installEventFilter(this);
        if (view.parentWidget()) reportLater();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &view_ && event->type() == QEvent::ParentChange) reportLater();
        return false;
    }

private:
    // The view's window as it is when the task runs, not as it was at the move.
    void reportLater() {
        requireMainActor();
        RunLoop::main().post([hook = QPointer<WindowChangeHook>(this)] {
            if (!hook) return;
            QWidget& view = hook->view_;
            hook->action_(view.parentWidget() ? view.window() : nullptr);
        });
    }

    QWidget& view_;
    std::function<void(QWidget*)> action_;
};

}  // namespace

void onWindowChange(QWidget& view, std::function<void(QWidget* window)> action) {
    new WindowChangeHook(view, std::move(action));
}

}  // namespace vell
