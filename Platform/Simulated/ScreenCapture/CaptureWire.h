#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/ScreenCapture/ContentFilter.h"
#include "Platform/ScreenCapture/ScreenCaptureError.h"
#include "Platform/ScreenCapture/ShareableContent.h"
#include "Platform/ScreenCapture/StreamConfiguration.h"
#include "Simulator/Link/Link.h"
#include "Simulator/Protocol/Reply.h"

namespace vell::captureWire {

// How screen-capture values travel to and from the simulated Mac. The decoders throw nlohmann::json exceptions
// on malformed input.
nlohmann::json encodeOptions(const ShareableContentOptions& options);
nlohmann::json encodeRequest(const ContentFilter& filter, const StreamConfiguration& configuration);
ShareableContent decodeContent(const nlohmann::json& value);
// A captured frame: the simulator's straight RGBA turned into the 32-bit little-endian premultiplied-first
// layout, in sRGB.
ImageRef decodeFrame(const nlohmann::json& value);

// A call made for a completion: a link that is gone (the simulator ended, or this process is ending) answers as a
// failed call, so the completion reports it rather than the exception ending the callback queue's thread.
sim::Reply callForCompletion(sim::Link& link, std::string_view method, nlohmann::json args);

// The error of a failed call, and of a reply the client cannot read.
ScreenCaptureError errorOf(const sim::Reply& reply);
ScreenCaptureError unreadable(const std::exception& error);

}  // namespace vell::captureWire
