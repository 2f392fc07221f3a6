#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// How an item's image is compared with its reference: by perceptual hash, or by exact hash. Its raw text is its
// stored form.
enum class ImageComparisonMode { fuzzy, exact };

inline constexpr std::array<ImageComparisonMode, 2> kAllImageComparisonModes = {ImageComparisonMode::fuzzy,
                                                                                ImageComparisonMode::exact};

std::string_view rawValue(ImageComparisonMode mode);
// The mode whose raw text is exactly `text`; none for any other.
std::optional<ImageComparisonMode> imageComparisonMode(std::string_view text);

// "Fuzzy" or "Exact", localized.
std::string title(ImageComparisonMode mode);

}  // namespace vell
