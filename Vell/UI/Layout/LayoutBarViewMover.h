#pragma once

#include <QPoint>

class QWidget;

namespace vell {

// How a layout bar moves a view that is already in it: sliding it to its new place, placing it there at once, which
// ends a slide it is still in, and telling whether it still slides, so that a drag never takes a moving view as its
// target.
class LayoutBarViewMover {
public:
    virtual ~LayoutBarViewMover() = default;
    virtual void slide(QWidget& view, QPoint to) = 0;
    virtual void place(QWidget& view, QPoint to) = 0;
    virtual bool isSliding(const QWidget& view) const = 0;
};

// Slides with the toolkit's property animation of the position, at its default duration.
class AnimatedLayoutBarViewMover final : public LayoutBarViewMover {
public:
    void slide(QWidget& view, QPoint to) override;
    // A slide left running would carry the view on to where it was going before.
    void place(QWidget& view, QPoint to) override;
    bool isSliding(const QWidget& view) const override;
};

}  // namespace vell
