/*
 * Turns an item count, a column count and screen measurements into grid cells, column widths and
 * heights. Results are computed from the stored inputs on each call, so the methods can be called
 * in any order. The grid methods rest on columns(), whose floor of 1 keeps their divisions
 * defined.
 */
#include "Vell/ZelBar/Views/ZelBarItemArrangement.h"

#include <algorithm>
#include <cmath>

namespace vell {

ZelBarItemArrangement::ZelBarItemArrangement(Inputs inputs) : inputs_(std::move(inputs)) {}

double ZelBarItemArrangement::spacing(double itemSpacingOffset) {
    const double rounded = std::round(itemSpacingOffset);
    // NaN fails every comparison, so it needs its own test; 2.5 gives 3, -3 and NaN give 0.
    return std::isnan(rounded) || rounded < 0 ? 0 : rounded;
}

std::size_t ZelBarItemArrangement::columns() const {
    return static_cast<std::size_t>(std::max<std::int64_t>(inputs_.gridColumns, 1));
}

// Division rounded up: 9 items in 4 columns give (9 + 3) / 4 = 3 rows, and no items give 0.
std::size_t ZelBarItemArrangement::rowCount() const { return (inputs_.itemCount + columns() - 1) / columns(); }

ZelBarItemArrangement::Cell ZelBarItemArrangement::cell(std::size_t itemIndex) const {
    return {itemIndex / columns(), itemIndex % columns()};
}

std::vector<std::size_t> ZelBarItemArrangement::placeholderColumns() const {
    std::vector<std::size_t> placeholders;
    if (!framesItemsToColumns()) return placeholders;
    // The remainder is the first free column: 9 items in 4 columns leave 1, 2 and 3. A remainder
    // of 0 means a full last row, hence no placeholders.
    for (std::size_t column = inputs_.itemCount % columns(); column != 0 && column < columns(); ++column) {
        placeholders.push_back(column);
    }
    return placeholders;
}

std::vector<double> ZelBarItemArrangement::gridColumnWidths(
    const std::function<double(std::size_t itemIndex)>& predictedWidth) const {
    std::vector<double> widths(columns(), 0);
    if (inputs_.menuBarHeightEstimate <= 0) return widths;
    for (std::size_t index = 0; index < inputs_.itemCount; ++index) {
        double& width = widths[cell(index).column];
        width = std::max(width, predictedWidth(index));
    }
    return widths;
}

double ZelBarItemArrangement::availableHeight() const {
    const Screen& screen = inputs_.screen;
    const double margin =
        inputs_.hasNotch && inputs_.hasRoundedShape ? kNotchedRoundedBottomMargin : kBottomMargin;
    // With a frame top of 900, a menu bar of 24, a visible bottom of 70 and a margin of 10, the
    // room is 796.
    const double room =
        screen.frame.maxY() - inputs_.menuBarHeightEstimate - screen.visibleFrame.minY() - margin;
    // One content height is kept even when the screen leaves less room.
    return std::max(inputs_.contentHeight, room);
}

double ZelBarItemArrangement::naturalHeight() const {
    switch (inputs_.layout) {
    case ZelBarLayout::horizontal: return inputs_.contentHeight;
    case ZelBarLayout::vertical: return inputs_.contentHeight * static_cast<double>(inputs_.itemCount);
    case ZelBarLayout::grid: return inputs_.contentHeight * static_cast<double>(rowCount());
    }
    return inputs_.contentHeight;
}

double ZelBarItemArrangement::itemAreaHeight(bool showsStatus) const {
    if (showsStatus || inputs_.layout == ZelBarLayout::horizontal) return inputs_.contentHeight;
    return std::min(availableHeight(), naturalHeight());
}

}  // namespace vell
