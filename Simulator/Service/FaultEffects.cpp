#include "Simulator/Service/FaultEffects.h"

#include "Platform/Coding/ExactInteger.h"
#include "Platform/WindowServer/WindowDescriptionKeys.h"
#include "Simulator/Model/Capture.h"
#include "Simulator/Model/CaptureRenderer.h"
#include "Simulator/Model/Display.h"
#include "Simulator/Protocol/Codec.h"

#include <algorithm>
#include <cmath>

namespace vell::sim {

namespace {

using nlohmann::json;

// The first window an answer names: the first of a list of numbers or of window descriptions.
std::optional<WindowNumber> firstWindowIn(const json& result) {
    if (!result.is_array() || result.empty()) return std::nullopt;
    const json& first = result.front();
    if (first.is_number_unsigned()) return requireExactInteger<WindowNumber>(first);
    if (first.is_object() && first.contains(kCGWindowNumber)) return requireExactInteger<WindowNumber>(first.at(kCGWindowNumber));
    return std::nullopt;
}

// The answer's image with every pixel cleared, colours and alpha alike.
json transparentImage(const json& result) {
    ItemImage image = codec::decodeImage(result);
    std::fill(image.rgba.begin(), image.rgba.end(), std::uint8_t{0});
    return codec::encode(image);
}

// The answer's image as taken at `scale` pixels per point, a scale no display has taken as the largest one; a
// scale not above 0 leaves it as it is. Two displays' scales differ by at most the largest (the smallest is 1), so
// the image grows or shrinks by no more than that each way, and stays within the largest capture: a request may
// ask for a few pixels across a whole display, and that image at four pixels a point would be thousands of times
// its pixels, drawn and sent for a call that asked for a handful.
json rescaledImage(const json& result, double scale) {
    const ItemImage image = codec::decodeImage(result);
    if (scale <= 0 || image.scale <= 0) return result;
    const double factor = std::clamp(std::min(scale, kLargestBackingScale) / image.scale, 1 / kLargestBackingScale,
                                     kLargestBackingScale);
    const auto side = [&](int pixels) {
        return static_cast<int>(std::clamp<long>(std::lround(pixels * factor), 1, kLargestCaptureSide));
    };
    ItemImage rescaled = resampled(image, side(image.width), side(image.height));
    rescaled.scale = image.scale * factor;
    return codec::encode(rescaled);
}

}  // namespace

std::optional<Reply> answerInsteadOfCall(const Fault& fault) {
    switch (fault.kind) {
        case FaultKind::errorCode: return Reply::failure(fault.errorCode, "injected fault");
        case FaultKind::missingValue:
        case FaultKind::loseEvent: return Reply::success(nullptr);
        default: return std::nullopt;
    }
}

void applyAfterCall(const Fault& fault, Reply& reply, World& world) {
    switch (fault.kind) {
        case FaultKind::wrongType: reply.result = mistyped(reply.result); break;
        case FaultKind::vanishWindow: {
            const auto window = fault.target ? std::optional(static_cast<WindowNumber>(fault.target)) : firstWindowIn(reply.result);
            if (window) world.closeWindow(*window);
            break;
        }
        case FaultKind::stopAnswering: world.setUnresponsive(static_cast<Pid>(fault.target), true); break;
        case FaultKind::unplugDisplay: world.detachDisplay(static_cast<DisplayID>(fault.target)); break;
        case FaultKind::actThenFail: reply = Reply::failure(fault.errorCode, "injected fault"); break;
        case FaultKind::transparentImage: reply.result = transparentImage(reply.result); break;
        case FaultKind::otherScale: reply.result = rescaledImage(reply.result, static_cast<double>(fault.target)); break;
        default: break;
    }
}

json mistyped(const json& value) {
    if (value.is_array()) {
        json texts = json::array();
        for (const json& element : value) texts.push_back(element.dump());
        return texts;
    }
    if (value.is_string()) return 0;
    return value.dump();
}

}  // namespace vell::sim
