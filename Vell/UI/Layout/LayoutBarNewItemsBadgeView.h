#pragma once

#include "Vell/UI/Layout/LayoutBarArrangedWidget.h"

#include <QColor>

namespace vell {

// The capsule that marks where new menu-bar items go, as wide as its text plus 20 points and 24 high, drawn
// against the menu bar's sampled colour and faded while it is dragged. Main thread only.
class LayoutBarNewItemsBadgeView final : public LayoutBarArrangedWidget {
public:
    struct Look {
        QColor colour;
        double fillAlpha;
        double outlineAlpha;
        double textAlpha;
    };

    explicit LayoutBarNewItemsBadgeView(QWidget* parent = nullptr);

    Kind kind() const override { return Kind{}; }
    // Black on a menu bar brighter than 0.67, white otherwise or without a colour.
    Look look() const;
    static QString text();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Drags the badge as it is drawn now, unless a drag already holds its bar.
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace vell
