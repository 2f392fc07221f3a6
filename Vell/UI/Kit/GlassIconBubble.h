#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

class QPainter;

namespace vell {

// One system symbol in a round frosted bubble: the symbol at 0.46 of the bubble's side, medium weight, in the
// tint at 0.75 opacity, centred in a side × side frame, on a frosted disc only when asked: the kit's frost
// (LabelColors.h) of the appearance its window shows.
class GlassIconBubble : public QWidget {
public:
    GlassIconBubble(std::string symbol, double size, QColor tint, bool showBackground, QWidget* parent = nullptr);

    // The point size the symbol is drawn at in a bubble of side `size`.
    static constexpr double symbolPointSize(double size) { return size * 0.46; }
    static constexpr double kTintOpacity = 0.75;
    // Draws a bubble of `symbol` into `frame` (its side is the bubble's size), as the view draws itself, on a disc of
    // `frost` where one is given.
    static void draw(QPainter& painter, const QRectF& frame, std::string_view symbol, const QColor& tint,
                     std::optional<QColor> frost);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const std::string symbol_;
    const double size_;
    const QColor tint_;
    const bool showBackground_;
};

}  // namespace vell
