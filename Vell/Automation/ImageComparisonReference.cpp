/*
 * Writes a reference image to JSON, reads it back and hashes it. The two hashes are plain
 * integers, while the image bytes pass through Base64 and may be absent.
 */
#include "Vell/Automation/ImageComparisonReference.h"

#include "Platform/Coding/Base64.h"
#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageValue.h"
#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Automation/StoredBytes.h"

#include <string_view>

namespace vell {

nlohmann::json ImageComparisonReference::encoded() const {
    nlohmann::json json = {{"perceptualHash", perceptualHash}, {"exactHash", exactHash}};
    // The key is left out when there is no image, and decoding reads that absence back as no
    // image.
    if (imageData) json["imageData"] = base64Encoded(*imageData);
    return json;
}

ImageComparisonReference ImageComparisonReference::decode(const nlohmann::json& json) {
    const messages::MessageValue reference(json, {});
    ImageComparisonReference decoded{reference["perceptualHash"].integer<std::uint64_t>(),
                                     reference["exactHash"].integer<std::uint64_t>(), std::nullopt};
    if (const auto data = reference.ifPresent("imageData")) decoded.imageData = decodeStoredBytes(*data);
    return decoded;
}

}  // namespace vell

std::size_t std::hash<vell::ImageComparisonReference>::operator()(
    const vell::ImageComparisonReference& reference) const noexcept {
    std::size_t seed = 0;
    vell::hashCombine(seed, reference.perceptualHash);
    vell::hashCombine(seed, reference.exactHash);
    // Presence is mixed in by itself because equality tells a missing image from one with zero
    // bytes.
    vell::hashCombine(seed, reference.imageData.has_value());
    if (reference.imageData) {
        // The bytes are viewed as characters so that they can be hashed without a copy.
        vell::hashCombine(seed, std::string_view(reinterpret_cast<const char*>(reference.imageData->data()),
                                                 reference.imageData->size()));
    }
    return seed;
}
