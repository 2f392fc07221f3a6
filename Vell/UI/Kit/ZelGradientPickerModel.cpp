/*
 * Holds the selection and the editing rules of a gradient picker, while the gradient itself lives
 * behind a binding. Each edit copies the gradient, changes the copy and passes it to write(),
 * which skips unchanged values and refuses an empty result. Stops are known by index: adding
 * appends and dragging leaves the order alone, so indices held elsewhere stay good through both.
 */
#include "Vell/UI/Kit/ZelGradientPickerModel.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

// Higher than any location from 0 to 1, so this handle sorts above the others.
constexpr double kTopmostHandle = 2;

double withinUnit(double location) { return std::clamp(location, 0.0, 1.0); }

double snappedAtMiddle(double location) {
    return std::abs(location - 0.5) <= ZelGradientPickerModel::kMiddleSnap ? 0.5 : location;
}

}  // namespace

ZelGradientPickerModel::ZelGradientPickerModel(ViewBinding<ZelGradient> gradient) : gradient_(std::move(gradient)) {
    requireMainActor();
}

void ZelGradientPickerModel::setSelection(std::optional<std::size_t> selection) {
    requireMainActor();
    const std::optional<std::size_t> before = selection_;
    if (before == selection) return;
    selection_ = selection;
    // Clearing the selection leaves the last touched handle as it was. Both fields are set before
    // the callback, which reads the new selection from the model.
    if (selection) lastUpdated_ = selection;
    if (selectionChanged_) selectionChanged_(before, selection);
}

double ZelGradientPickerModel::clickedLocation(double x) { return snappedAtMiddle(withinUnit(x / kLayerWidth)); }

double ZelGradientPickerModel::draggedLocation(double x, double predictedEndX, bool commandHeld) {
    const double location = withinUnit(x / kLayerWidth);
    // Four times the distance foreseen for a quarter of a second is the speed in points a second:
    // an end 20 points ahead means 80. The direction does not matter.
    const bool slow = std::abs((predictedEndX - x) * 4) <= kSlowDragLimit;
    return slow && !commandHeld ? snappedAtMiddle(location) : location;
}

void ZelGradientPickerModel::addStop(double x, bool select) {
    requireMainActor();
    ZelGradient next = gradient();
    const double location = clickedLocation(x);
    // The colour is looked up before the stop joins, so it comes from the gradient as it stood;
    // opaque black serves when there is none.
    const CGColor color = next.color(location).value_or(CGColor{ColorSpace::sRGB, {0, 0, 0, 1}});
    next.stops.push_back({color, location});
    const std::size_t added = next.stops.size() - 1;
    // The stop must be in the gradient before it is selected, because the selection callback looks
    // up its colour.
    write(std::move(next));
    if (select) setSelection(added);
}

void ZelGradientPickerModel::drag(std::size_t index, double x, double predictedEndX, bool commandHeld) {
    requireMainActor();
    ZelGradient next = gradient();
    if (index >= next.stops.size()) return;
    next.stops[index].location = draggedLocation(x, predictedEndX, commandHeld);
    write(std::move(next));
    // Dragging brings the handle to the top without selecting it.
    lastUpdated_ = index;
}

void ZelGradientPickerModel::toggleSelection(std::size_t index) {
    requireMainActor();
    setSelection(selection_ == index ? std::nullopt : std::optional<std::size_t>(index));
}

void ZelGradientPickerModel::distributeStops() {
    requireMainActor();
    ZelGradient next = gradient();
    if (next.stops.empty()) return;
    if (next.stops.size() == 1) {
        // A lone stop goes to the middle; the formula below would divide zero by zero.
        next.stops.front().location = 0.5;
    } else {
        std::stable_sort(next.stops.begin(), next.stops.end(),
                         [](const auto& left, const auto& right) { return left.location < right.location; });
        const double last = static_cast<double>(next.stops.size() - 1);
        for (std::size_t place = 0; place < next.stops.size(); ++place) {
            // Stops at 0.1, 0.2 and 0.9 move to 0, 0.5 and 1.
            next.stops[place].location = static_cast<double>(place) / last;
        }
    }
    write(std::move(next));
}

void ZelGradientPickerModel::deleteSelectedStop() {
    requireMainActor();
    const std::optional<std::size_t> removed = selection_;
    // The selection is cleared while the stop still exists, so it never names an index that the
    // removal has shifted or taken away. The index was saved above.
    setSelection(std::nullopt);
    ZelGradient next = gradient();
    if (!removed || *removed >= next.stops.size()) return;
    next.stops.erase(next.stops.begin() + static_cast<std::ptrdiff_t>(*removed));
    write(std::move(next));
}

void ZelGradientPickerModel::colorSelectedStop(const CGColor& color) {
    requireMainActor();
    ZelGradient next = gradient();
    // An equal colour is not written, so a value the panel merely repeats causes no edit.
    if (!selection_ || *selection_ >= next.stops.size() || next.stops[*selection_].color == color) return;
    next.stops[*selection_].color = color;
    write(std::move(next));
}

double ZelGradientPickerModel::stackOrder(std::size_t index) const {
    requireMainActor();
    if (lastUpdated_ == index) return kTopmostHandle;
    const ZelGradient current = gradient();
    return index < current.stops.size() ? current.stops[index].location : 0;
}

// The empty guard: a gradient left without stops gets the one before back.
void ZelGradientPickerModel::write(ZelGradient next) {
    const ZelGradient before = gradient();
    // A handle dragged on past the end of the bar stays at location 1, and those further moves set
    // nothing.
    if (next == before) return;
    gradient_.set(next);
    if (next.stops.empty()) gradient_.set(before);
}

}  // namespace vell
