#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vell {

// A captured reference image of an item, from which an image-change condition is filled: its perceptual and exact
// hashes, and the image itself as PNG bytes when it could be encoded.
struct ImageComparisonReference {
    std::uint64_t perceptualHash = 0;
    std::uint64_t exactHash = 0;
    std::optional<std::vector<std::uint8_t>> imageData;

    bool operator==(const ImageComparisonReference&) const = default;

    // "perceptualHash" and "exactHash" as integers, exact over the whole unsigned range; "imageData" as Base64,
    // only when present.
    nlohmann::json encoded() const;
    // Throws MessageDecodingError: the two hashes are required, "imageData" may be missing or null.
    static ImageComparisonReference decode(const nlohmann::json& json);
};

}  // namespace vell

// Over all three fields.
template <>
struct std::hash<vell::ImageComparisonReference> {
    std::size_t operator()(const vell::ImageComparisonReference& reference) const noexcept;
};
