#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vell {

// Tells whether a window is visible: once at once, then after every change, for as long as the observer
// lives. A window that is destroyed is reported invisible. Main thread only.
class WindowVisibilityObserver final : public QObject {
public:
    using Handler = std::function<void(bool isVisible)>;

    WindowVisibilityObserver(QWidget& window, Handler handler);
    ~WindowVisibilityObserver() override;
    WindowVisibilityObserver(const WindowVisibilityObserver&) = delete;
    WindowVisibilityObserver& operator=(const WindowVisibilityObserver&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    Handler handler_;
    QMetaObject::Connection destroyed_;
};

}  // namespace vell
