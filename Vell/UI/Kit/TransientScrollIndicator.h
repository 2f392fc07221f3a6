#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <QObject>

class QScrollBar;

namespace vell {

// Makes a scroll bar behave like a scroll indicator that stays out of the way: hidden while idle, shown when its
// owner flashes it and while the person scrolls (wheel, arrows, dragging the knob), then hidden again once nothing
// has moved it for `kIdleDelay` on the continuous clock. It shows only while the content overflows; while the knob
// is held it stays. The bar keeps its place, so hiding it never reflows the content. Main thread only.
//
//     TransientScrollIndicator indicator(*area.verticalScrollBar());
//     indicator.flash();   // the view came on screen
class TransientScrollIndicator : public QObject {
public:
    static constexpr Duration kIdleDelay = std::chrono::seconds(1);

    // The bar must outlive the indicator.
    explicit TransientScrollIndicator(QScrollBar& bar);

    // Shows the bar for the idle delay, when there is anything to scroll.
    void flash();
    bool isShown() const { return isShown_; }

private:
    void setShown(bool shown);
    Task<void> hideWhenIdle();

    QScrollBar& bar_;
    bool isShown_ = false;
    TaskHandle<void> idleTimer_;
};

}  // namespace vell
