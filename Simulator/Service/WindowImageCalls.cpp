/*
 * Adds the call that renders a list of windows into one encoded image, or fails with
 * illegalArgument when the renderer yields none.
 */
#include "Platform/WindowServer/CGError.h"
#include "Simulator/Model/WindowListImage.h"
#include "Simulator/Protocol/CallNames.h"
#include "Simulator/Protocol/Codec.h"
#include "Simulator/Service/CallTable.h"

namespace vell::sim {

void addWindowImageCalls(CallTable& calls) {
    calls[callNames::windowServer::windowListImage] = [](CallContext& call) {
        const auto windows = call.args.at("windows").get<std::vector<WindowNumber>>();
        std::optional<Rect> bounds;
        // Missing and null bounds mean the same: the renderer is given no rectangle.
        if (call.args.contains("bounds") && !call.args.at("bounds").is_null())
            bounds = codec::decodeRect(call.args.at("bounds"));
        const auto image = renderWindowListImage(call.world, windows, bounds);
        if (!image)
            return Reply::failure(static_cast<std::int32_t>(CGError::illegalArgument), "no image of these windows");
        return Reply::success(codec::encode(*image));
    };
}

}  // namespace vell::sim
