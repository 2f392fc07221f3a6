/*
 * Translates between the capture types and their JSON form: options, filter and configuration go
 * out, content and frames come in. The decoders read with at() and get(), so a missing key, or a
 * string in place of a number, throws a JSON exception instead of leaving a default behind.
 * unreadable() can turn such an exception into a ScreenCaptureError, while errorOf() carries over
 * the code and message of a reply.
 */
#include "Platform/ScreenCapture/CaptureWire.h"

#include <cmath>

namespace vell::captureWire {

namespace {

using nlohmann::json;

json encodeRect(const Rect& rect) { return json::array({rect.minX(), rect.minY(), rect.width(), rect.height()}); }

Rect decodeRect(const json& value) {
    return makeRect(value.at(0).get<double>(), value.at(1).get<double>(), value.at(2).get<double>(),
                    value.at(3).get<double>());
}

template <class T>
json optional(const std::optional<T>& value) {
    // An unset value becomes null, so its key is still present in the request.
    return value ? json(*value) : json();
}

std::uint8_t premultiplied(std::uint8_t component, std::uint8_t alpha) {
    // The product is at most 255 * 255 = 65025, which fits an int. Rounding goes to the nearest
    // value: 100 at alpha 127 is 12700 / 255 = 49.8, stored as 50.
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
    // With "including" false the listed windows are the ones left out, so an empty list then means
    // the whole display.
    return {{"display", filter.display.displayID},
            {"including", filter.mode == ContentFilter::Mode::includingWindows},
            {"windows", windows},
            {"sourceRect", configuration.sourceRect ? encodeRect(*configuration.sourceRect) : json()},
            {"width", optional(configuration.width)},
            {"height", optional(configuration.height)},
            {"showsCursor", configuration.showsCursor},
            {"ignoresShadows", configuration.ignoreShadowsDisplay}};
}

ShareableContent decodeContent(const json& value) {
    ShareableContent content;
    for (const json& display : value.at("displays")) {
        content.displays.push_back({display.at("display").get<DisplayID>(), decodeRect(display.at("frame")),
                                    display.at("scale").get<double>()});
    }
    for (const json& window : value.at("windows")) {
        ShareableWindow entry;
        entry.windowID = window.at("window").get<WindowID>();
        entry.frame = decodeRect(window.at("frame"));
        // The key itself is required, but a null leaves the title unset, which differs from an
        // empty title.
        if (!window.at("title").is_null()) entry.title = window.at("title").get<std::string>();
        entry.windowLayer = window.at("layer").get<std::int32_t>();
        entry.isOnScreen = window.at("onScreen").get<bool>();
        entry.owningProcessID = window.at("pid").get<ProcessID>();
        content.windows.push_back(std::move(entry));
    }
    return content;
}

ImageRef decodeFrame(const json& value) {
    const int width = value.at("width").get<int>();
    const int height = value.at("height").get<int>();
    const auto& rgba = value.at("rgba").get_binary();
    std::vector<std::uint8_t> bgra(rgba.size());
    // Swaps red and blue and premultiplies: the RGBA bytes 200, 100, 0, 128 become 0, 50, 100,
    // 128. Bytes after the last whole group of four are not converted.
    for (std::size_t offset = 0; offset + 3 < rgba.size(); offset += 4) {
        const std::uint8_t alpha = rgba[offset + 3];
        bgra[offset] = premultiplied(rgba[offset + 2], alpha);
        bgra[offset + 1] = premultiplied(rgba[offset + 1], alpha);
        bgra[offset + 2] = premultiplied(rgba[offset], alpha);
        bgra[offset + 3] = alpha;
    }
    // Rows are packed without padding, so 100 pixels take 400 bytes. The cast comes first so that
    // the multiplication is done in std::size_t, not int.
    const ImageFormat format{
        width, height, 8, 32, static_cast<std::size_t>(width) * 4, ColorSpace::sRGB, kPremultipliedFirst32Little};
    return CGImage::create(format, std::move(bgra));
}

ScreenCaptureError errorOf(const sim::Reply& reply) { return ScreenCaptureError(reply.error, reply.message); }

ScreenCaptureError unreadable(const std::exception& error) { return ScreenCaptureError(-1, error.what()); }

}  // namespace vell::captureWire
