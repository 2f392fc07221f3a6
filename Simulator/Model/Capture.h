#pragma once

#include "Platform/Geometry/Geometry.h"
#include "Simulator/Model/Display.h"
#include "Simulator/Model/Window.h"
#include "Simulator/Protocol/Identifiers.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace vell::sim {

// No capture is ever larger than this many pixels on a side; the window server refuses to make one.
constexpr int kLargestCaptureSide = 16384;

// What a request for shareable content leaves out.
struct CaptureContentQuery {
    bool excludingDesktopWindows = false;
    bool onScreenWindowsOnly = true;
};

// The displays and windows a capture may show, in the window server's order. Pointers into the world: valid
// while its lock is held and it does not change.
struct CaptureContent {
    std::vector<const Display*> displays;
    std::vector<const Window*> windows;
};

// One screenshot or stream: what it shows of a display and how it renders it.
struct CaptureRequest {
    DisplayID display = 0;
    // Exactly these windows, or everything but them.
    bool includingWindows = false;
    std::vector<WindowNumber> windows;
    // In points, relative to the display; the whole display when absent.
    std::optional<Rect> sourceRect;
    // Output size in pixels; the source's size at the display's scale when absent.
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    bool showsCursor = true;
    bool ignoresShadows = false;

    bool operator==(const CaptureRequest&) const = default;
};

// What a capture stream does once started, step by step, one frame interval apart: hand out a sample (with a
// frame status in its attachments, or no attachments at all, with or without pixels), or stop with an error.
struct StreamSample {
    std::optional<std::int64_t> status = 0;
    bool carriesImage = true;
};
struct StreamStop {
    std::int32_t error = 0;
};
using CaptureStreamStep = std::variant<StreamSample, StreamStop>;

using CaptureStreamID = std::uint64_t;

// How often each capture operation was asked for.
struct CaptureCounters {
    int contentFetches = 0;
    int accessPrompts = 0;
    int screenshots = 0;
    int streamsStarted = 0;
    int streamsStopped = 0;
    int preflights = 0;
};

}  // namespace vell::sim
