#pragma once

#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

namespace vell {

// The marker of the display's notch in the visible layout bar: diagonal stripes inside a rounded border, labelled
// "Notch" on the menu bar's colour, all in the colour that contrasts with it. Takes no drags, so that they reach
// the bar beneath. Main thread only.
class NotchIndicatorView final : public QWidget {
public:
    explicit NotchIndicatorView(std::optional<MenuBarAverageColorInfo> averageColorInfo, QWidget* parent = nullptr);

    const std::optional<MenuBarAverageColorInfo>& averageColorInfo() const { return averageColorInfo_; }
    // Replaces the content with one of the new colour.
    void setAverageColorInfo(std::optional<MenuBarAverageColorInfo> info);
    // How many times the content was made with a colour, the first time included.
    int contentBuilds() const { return contentBuilds_; }

    // Black on a menu bar brighter than 0.67, white otherwise or without a colour.
    static QColor contrastColour(const std::optional<MenuBarAverageColorInfo>& info);
    // Where the stripes of a canvas `width` by `height` start: from -(width + height), every 8 points, while below
    // width + height; none on an empty canvas.
    static std::vector<double> stripeStarts(double width, double height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<MenuBarAverageColorInfo> averageColorInfo_;
    int contentBuilds_ = 1;
};

}  // namespace vell
