#pragma once

#include "Platform/Screens/Screen.h"
#include "Vell/Vocabulary/ZelBarLayout.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vell {

// How the Zel bar lays out a section's items, without a display: a row `contentHeight` high (horizontal), a column
// (vertical) or rows of `gridColumns` items (grid), neighbours apart by the display's spacing offset rounded half
// away from zero and never negative. A grid of two or more rows frames every item to its column's width, the
// widest predicted width at that column, and fills its last row up with placeholders. The item area is
// `contentHeight` high for a row or a status text, else as high as its items need (`naturalHeight`) up to the room
// below the menu bar less a margin (`availableHeight`), the rest scrolling.
class ZelBarItemArrangement {
public:
    // Kept below the bar above the visible frame's bottom; more on a notched screen under a rounded bar, whose
    // items stand 2 points further in.
    static constexpr double kBottomMargin = 10;
    static constexpr double kNotchedRoundedBottomMargin = 14;

    struct Inputs {
        ZelBarLayout layout = ZelBarLayout::horizontal;
        std::size_t itemCount = 0;
        // Below 1 counts as 1.
        std::int64_t gridColumns = 4;
        double itemSpacingOffset = 0;
        double contentHeight = 0;
        double menuBarHeightEstimate = 0;
        Screen screen;
        bool hasNotch = false;
        bool hasRoundedShape = false;
    };

    // An item's place in a grid.
    struct Cell {
        std::size_t row = 0;
        std::size_t column = 0;
        bool operator==(const Cell&) const = default;
    };

    explicit ZelBarItemArrangement(Inputs inputs);

    const Inputs& inputs() const { return inputs_; }
    static double spacing(double itemSpacingOffset);
    double spacing() const { return spacing(inputs_.itemSpacingOffset); }
    std::size_t columns() const;

    // Grid only: the number of rows, each item's cell, and the column indices left empty at the end of the last
    // row (placeholders, only in a grid of two or more rows).
    std::size_t rowCount() const;
    Cell cell(std::size_t itemIndex) const;
    std::vector<std::size_t> placeholderColumns() const;
    bool framesItemsToColumns() const { return inputs_.layout == ZelBarLayout::grid && rowCount() >= 2; }
    // One width per column from the items' predicted widths (`predictedWidth(itemIndex)`); all 0 while the menu
    // bar's height is not positive, and 0 for a column no row reaches.
    std::vector<double> gridColumnWidths(const std::function<double(std::size_t itemIndex)>& predictedWidth) const;

    double availableHeight() const;
    double naturalHeight() const;
    // The item area's height while it shows the items, or a status text (`showsStatus`).
    double itemAreaHeight(bool showsStatus) const;
    // The horizontal row scrolls once the bar has grown to its screen's full width.
    bool scrollsHorizontally(double barWidth) const { return barWidth == inputs_.screen.frame.width(); }

private:
    Inputs inputs_;
};

}  // namespace vell
