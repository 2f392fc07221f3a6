/*
 * Fetches a display's pixels as bands of rows, one synchronous call after another, and joins them
 * top to bottom into one image.
 */
#include "Simulator/Link/WholeDisplay.h"

#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

#include <algorithm>
#include <utility>

namespace vell::sim {

using nlohmann::json;

namespace {

// A band of a whole display's rows, [first, count], as the snapshot call answers it.
json displayBand(Link& link, json args, int first, int count) {
    args["whole"] = true;
    args["rows"] = {first, count};
    return callOrThrow(link, callNames::control::snapshot, std::move(args));
}

}  // namespace

ItemImage fetchWholeDisplay(Link& link, const json& args) {
    constexpr std::size_t kBandBytes = 16u << 20;
    // Asking for no rows gives the width and total height needed to size the bands.
    const json outline = displayBand(link, args, 0, 0);
    ItemImage whole = codec::decodeImage(outline);
    const int height = outline.at("totalHeight").get<int>();
    const std::size_t rowBytes = std::max(whole.width, 1) * 4u;
    // A width of 2560 makes rows of 10240 bytes, so a band holds 1638 rows. At least one row is
    // asked for, or the loop would not advance.
    const int bandRows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes));
    whole.rgba.reserve(rowBytes * static_cast<std::size_t>(std::max(height, 0)));
    for (int first = 0; first < height; first += bandRows) {
        const ItemImage band = codec::decodeImage(displayBand(link, args, first, bandRows));
        whole.rgba.insert(whole.rgba.end(), band.rgba.begin(), band.rgba.end());
    }
    // Until here the height is the one decoded from the outline.
    whole.height = height;
    return whole;
}

}  // namespace vell::sim
