/*
 * Translates between screen-capture values and the JSON of the simulator's calls, and turns the
 * failures of such calls into ScreenCaptureErrors. The capture kit and its streams encode their
 * requests here, make the call through callForCompletion, and pass the result to a decoder. A
 * decoder that throws is answered with unreadable, a failed reply with errorOf.
 */
#include "Platform/Simulated/ScreenCapture/CaptureWire.h"

#include "Simulator/Protocol/Codec.h"

#include <cmath>

namespace vell::captureWire {

namespace {

using nlohmann::json;

// An unset value is sent as an explicit null, so the key is present either way.
template <class T>
json optional(const std::optional<T>& value) {
    return value ? json(*value) : json();
}

// Rounds to the nearest value: a component of 200 at alpha 128 gives 25600 / 255 = 100.39, so 100.
// The result never exceeds 255, so the narrowing loses nothing.
std::uint8_t premultiplied(std::uint8_t component, std::uint8_t alpha) {
    return static_cast<std::uint8_t>(std::lround(component * alpha / 255.0));
}

}  // namespace

json encodeOptions(const ShareableContentOptions& options) {
    return {{"excludingDesktopWindows", options.excludingDesktopWindows},
            {"onScreenWindowsOnly", options.onScreenWindowsOnly}};
}

json encodeRequest(const ContentFilter& filter, const StreamConfiguration& configuration) {
    json windows = json::array();
    for (const ShareableWindow& window : filter.windows) windows.push_back(window.windowID);
    // The same window list serves both modes; the flag alone tells whether it names the windows to
    // include.
    return {{"display", filter.display.displayID},
            {"including", filter.mode == ContentFilter::Mode::includingWindows},
            {"windows", windows},
            {"sourceRect", configuration.sourceRect ? sim::codec::encode(*configuration.sourceRect) : json()},
            {"width", optional(configuration.width)},
            {"height", optional(configuration.height)},
            {"showsCursor", configuration.showsCursor},
            {"ignoresShadows", configuration.ignoreShadowsDisplay}};
}

ShareableContent decodeContent(const json& value) {
    ShareableContent content;
    for (const json& display : value.at("displays")) {
        content.displays.push_back({display.at("display").get<DisplayID>(), sim::codec::decodeRect(display.at("frame")),
                                    display.at("scale").get<double>()});
    }
    for (const json& window : value.at("windows")) {
        ShareableWindow entry;
        entry.windowID = window.at("window").get<WindowID>();
        entry.frame = sim::codec::decodeRect(window.at("frame"));
        // An untitled window has a null title and keeps the entry's default; a missing key throws.
        if (!window.at("title").is_null()) entry.title = window.at("title").get<std::string>();
        entry.windowLayer = window.at("layer").get<std::int32_t>();
        entry.isOnScreen = window.at("onScreen").get<bool>();
        entry.owningProcessID = window.at("pid").get<ProcessID>();
        content.windows.push_back(std::move(entry));
    }
    return content;
}

ImageRef decodeFrame(const json& value) {
    sim::ItemImage image = sim::codec::decodeImage(value);
    // Reordered in place, so that the frame's pixels are copied only once.
    std::vector<std::uint8_t>& pixels = image.rgba;
    // Swaps red and blue and leaves alpha in the fourth byte, which read as a little-endian word
    // puts alpha first. The bytes 200, 100, 50, 128 become 25, 50, 100, 128. Red is saved
    // beforehand because blue overwrites its place.
    for (std::size_t offset = 0; offset + 3 < pixels.size(); offset += 4) {
        const std::uint8_t red = pixels[offset];
        const std::uint8_t alpha = pixels[offset + 3];
        pixels[offset] = premultiplied(pixels[offset + 2], alpha);
        pixels[offset + 1] = premultiplied(pixels[offset + 1], alpha);
        pixels[offset + 2] = premultiplied(red, alpha);
    }
    const ImageFormat format{image.width, image.height, 8, 32, static_cast<std::size_t>(image.width) * 4,
                             ColorSpace::sRGB, kPremultipliedFirst32Little};
    return CGImage::create(format, std::move(pixels));
}

sim::Reply callForCompletion(sim::Link& link, std::string_view method, nlohmann::json args) {
    // Only a LinkError becomes a failed reply; other exceptions still reach the caller.
    try {
        return link.call(method, std::move(args));
    } catch (const sim::LinkError& error) {
        return sim::Reply::failure(sim::kInvalidConnection, error.what());
    }
}

ScreenCaptureError errorOf(const sim::Reply& reply) { return ScreenCaptureError(reply.error, reply.message); }

ScreenCaptureError unreadable(const std::exception& error) { return ScreenCaptureError(-1, error.what()); }

}  // namespace vell::captureWire
