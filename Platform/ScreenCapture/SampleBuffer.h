#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <optional>
#include <string_view>

namespace vell {

// The frame-information key of a stream sample's attachments that holds its status.
inline constexpr std::string_view kStreamFrameInfoStatus = "SCStreamUpdateFrameStatus";

// What a stream sample says about its frame.
enum class FrameStatus : std::int64_t { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

enum class StreamOutputType { screen, audio, microphone };

// One sample of a capture stream: its attachments (a list of frame-information dictionaries, as the platform
// hands them out, when it has any) and its pixels, when it carries a frame.
struct SampleBuffer {
    std::optional<PropertyList> attachments;
    ImageRef imageBuffer;
};

}  // namespace vell
