/*
 * Writes a captured frame as a keyed message and reads it back, with matching keys on both sides.
 */
#include "Shared/Messages/CorvinFrame.h"

#include "Shared/Messages/MessageValue.h"

namespace vell::Corvin {

void to_json(XPCMessage& json, const Frame& frame) {
    json = XPCMessage::object();
    json["windowID"] = frame.windowID;
    json["width"] = frame.width;
    json["height"] = frame.height;
    json["bytesPerRow"] = frame.bytesPerRow;
    json["scale"] = frame.scale;
    // Marked as binary to match the reader, which takes the pixels with bytes() and not as a list.
    json["pixels"] = XPCMessage::binary(frame.pixels);
}

void from_json(const XPCMessage& json, Frame& frame) {
    const messages::MessageValue coded(json, {});
    frame.windowID = coded["windowID"].integer<WindowID>();
    // The numbers are not compared with the pixel count here; isUsablePixelLayout is the separate
    // test for that.
    frame.width = coded["width"].integer<std::int64_t>();
    frame.height = coded["height"].integer<std::int64_t>();
    frame.bytesPerRow = coded["bytesPerRow"].integer<std::int64_t>();
    frame.scale = coded["scale"].real();
    frame.pixels = coded["pixels"].bytes();
}

}  // namespace vell::Corvin
