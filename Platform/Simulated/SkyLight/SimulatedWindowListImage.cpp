/*
 * Asks the simulated window server for a picture of the given windows and decodes the reply into
 * an image, turning a refusal or an unreadable frame into null.
 */
#include "Platform/Simulated/SkyLight/SimulatedWindowListImage.h"

#include "Platform/Geometry/RectOperations.h"
#include "Platform/Simulated/ScreenCapture/CaptureWire.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"

namespace vell {

ImageRef simulatedWindowListImage(sim::Link& link, const Rect& bounds, const std::vector<WindowID>& windows) {
    // A null rectangle travels as JSON null rather than as coordinates.
    const nlohmann::json area = isNull(bounds) ? nlohmann::json() : sim::codec::encode(bounds);
    const sim::Reply reply =
        link.call(sim::callNames::windowServer::windowListImage, {{"windows", windows}, {"bounds", area}});
    if (!reply.ok()) return nullptr;
    try {
        return captureWire::decodeFrame(reply.result);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace vell
