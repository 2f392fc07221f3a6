/*
 * Converts the panel's position between global coordinates and the stored form, whose origin
 * counts from the corner of the visible frame. Saving subtracts that corner, loading validates the
 * dictionary, and placing adds the corner of the present screen back and clamps the result.
 * Nothing here keeps state.
 */
#include "Vell/Search/SearchPanelPlacement.h"

#include "Platform/Defaults/PlistValueConversion.h"

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr double kLargestStoredCoordinate = 1'000'000;

std::optional<double> storedCoordinate(const PlistDictionary& record, std::string_view key) {
    const auto found = record.find(key);
    if (found == record.end()) return std::nullopt;
    const std::optional<double> number = asReal(found->second);
    // A NaN compares false with the limit, so the comparison alone would let it through; the
    // finite test has to stay.
    if (!number || !std::isfinite(*number) || std::abs(*number) > kLargestStoredCoordinate) return std::nullopt;
    return number;
}

// Inside [low, high], `low` winning when the range is empty.
double pulledInside(double value, double low, double high) { return std::max(low, std::min(high, value)); }

}  // namespace

Rect searchPanelFrame(const Rect& visibleFrame, Size size, const std::optional<Rect>& stored) {
    if (!stored) {
        return Rect{{visibleFrame.midX() - size.width / 2, visibleFrame.midY() - size.height / 2}, size};
    }
    // With a visible frame from x 0 to 1440 and a panel 600 wide, a stored x of 1000 becomes 840,
    // the largest that keeps the right edge inside.
    return Rect{{pulledInside(visibleFrame.minX() + stored->minX(), visibleFrame.minX(), visibleFrame.maxX() - size.width),
                 pulledInside(visibleFrame.minY() + stored->minY(), visibleFrame.minY(),
                              visibleFrame.maxY() - size.height)},
                size};
}

PlistDictionary storedSearchPanelFrame(const Rect& frame, const Rect& visibleFrame) {
    return {{"X", frame.minX() - visibleFrame.minX()},
            {"Y", frame.minY() - visibleFrame.minY()},
            {"Width", frame.width()},
            {"Height", frame.height()}};
}

std::optional<Rect> searchPanelRect(const PlistValue& stored) {
    const PlistDictionary* record = stored.getIf<PlistDictionary>();
    if (!record) return std::nullopt;
    const auto x = storedCoordinate(*record, "X");
    const auto y = storedCoordinate(*record, "Y");
    const auto width = storedCoordinate(*record, "Width");
    const auto height = storedCoordinate(*record, "Height");
    if (!x || !y || !width || !height || *width < 0 || *height < 0) return std::nullopt;
    return makeRect(*x, *y, *width, *height);
}

}  // namespace vell
