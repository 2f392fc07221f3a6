#pragma once

#include "Platform/AppKit/FrameTimeline.h"

#include <QWidget>

namespace vell {

// The orange outline laid over the card of the trigger row being dragged (corner radius 16, 2 wide). It fades in
// and out with ease-in-out over 0.12 s and follows its card's size; it takes no input.
class TriggerDragOutline final : public QWidget {
public:
    // Laid over `card`, which owns it.
    explicit TriggerDragOutline(QWidget& card);

    void setShown(bool shown);
    bool isShown() const { return isShown_; }
    // From 0 (clear) to 1 (orange).
    double opacity() const { return opacity_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void advance(ContinuousInstant now);

    bool isShown_ = false;
    double opacity_ = 0;
    double fadeFrom_ = 0;
    ContinuousInstant fadeStart_{};
    FrameTimeline frames_{[this](ContinuousInstant now) { advance(now); }};
};

}  // namespace vell
