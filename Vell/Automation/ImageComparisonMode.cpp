/*
 * Maps the two modes to their stored text and localized title, and finds a mode again from its
 * stored text.
 */
#include "Vell/Automation/ImageComparisonMode.h"

#include "Vell/Foundation/RawValueCase.h"

#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {
// Indexed by the enumerator's value, like the titles below, so both tables must keep the enum's
// order.
constexpr std::array<std::string_view, 2> kImageComparisonModeRawValues = {"fuzzy", "exact"};
constexpr std::array<std::string_view, 2> kImageComparisonModeTitles = {"Fuzzy", "Exact"};
}

std::string_view rawValue(ImageComparisonMode mode) {
    return kImageComparisonModeRawValues[static_cast<std::size_t>(mode)];
}

std::optional<ImageComparisonMode> imageComparisonMode(std::string_view text) { return caseWithRawText(kAllImageComparisonModes, text); }

std::string title(ImageComparisonMode mode) {
    return localized(kImageComparisonModeTitles[static_cast<std::size_t>(mode)]);
}

}  // namespace vell
