#pragma once

#include "Vell/Foundation/ViewBinding.h"
#include "Vell/Vocabulary/ZelGradient.h"

#include <cstddef>
#include <functional>
#include <optional>

namespace vell {

// What a gradient picker does with the caller's gradient: stops added by a click on the bar, moved by dragging
// their handles, selected, spread evenly and removed. Stop indices are places in the stop list, never remapped
// as it changes, so an index past its end (a stale one) is ignored. The list is reordered only by spreading
// the stops and shrinks only by removing the selected one; a write that would leave it empty writes the gradient
// before it back at once. Locations are of the handle layer, 190 points wide, where 0 and 1 fall at the centres of
// handles flush with the bar's ends. Plain values; needs no display. Main thread only.
class ZelGradientPickerModel {
public:
    static constexpr double kLayerWidth = 190;
    // A location this near the middle snaps to exactly 0.5.
    static constexpr double kMiddleSnap = 0.025;
    // A drag is slow, and snaps at the middle, while |(predicted end − current) × 4| stays within this.
    static constexpr double kSlowDragLimit = 75;

    explicit ZelGradientPickerModel(ViewBinding<ZelGradient> gradient);

    ZelGradient gradient() const { return gradient_.get(); }
    const std::optional<std::size_t>& selection() const { return selection_; }
    // The stop last selected or dragged, whose handle lies above the others.
    const std::optional<std::size_t>& lastUpdated() const { return lastUpdated_; }

    // Runs on every change of the selection, with the one before and the one after.
    void onSelectionChange(std::function<void(std::optional<std::size_t> from, std::optional<std::size_t> to)> action) {
        selectionChanged_ = std::move(action);
    }
    void setSelection(std::optional<std::size_t> selection);

    // The location of a new stop clicked at `x`: within 0…1, snapped at the middle.
    static double clickedLocation(double x);
    // The location a handle dragged to `x` takes: within 0…1, snapped at the middle only for a slow drag and
    // without Command.
    static double draggedLocation(double x, double predictedEndX, bool commandHeld);

    // A click on the bar at `x`: a stop there, of the gradient's colour there or opaque black, appended last and,
    // with `select`, selected.
    void addStop(double x, bool select);
    // The handle of `index` dragged to `x`: only its stop's location changes, and it becomes the last updated.
    void drag(std::size_t index, double x, double predictedEndX, bool commandHeld);
    void toggleSelection(std::size_t index);
    // Sorts the stops by location, keeping equal ones in order, and spreads them from 0 to 1 (one to 0.5). The
    // selection and the last updated keep their indices.
    void distributeStops();
    // Clears the selection and removes the stop it named.
    void deleteSelectedStop();
    // Colours the selected stop, when there is one.
    void colorSelectedStop(const CGColor& color);

    // Which handle lies above: 2 for the last updated, else its stop's location.
    double stackOrder(std::size_t index) const;

private:
    void write(ZelGradient next);

    ViewBinding<ZelGradient> gradient_;
    std::optional<std::size_t> selection_;
    std::optional<std::size_t> lastUpdated_;
    std::function<void(std::optional<std::size_t>, std::optional<std::size_t>)> selectionChanged_;
};

}  // namespace vell
