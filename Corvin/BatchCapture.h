#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Messages/CorvinFrame.h"
#include "Shared/WindowServer/Bridging.h"

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_set>
#include <vector>

namespace vell::Corvin {

inline constexpr std::size_t kMaxBatchWindows = 64;
inline constexpr std::size_t kMaxBatchPixelBytes = 16777216;  // 16 MiB: the frames of one batch together

// The windows a batch captures: the requested numbers in request order that are not 0, not repeated and among
// `current`, at most 64 of them.
std::vector<WindowID> sanitizeWindowIDs(std::span<const WindowID> requested,
                                        const std::unordered_set<WindowID>& current);

// Turns one batch request into its frames with a single composite image of all its windows, cropped into one
// frame per window. A batch never fails: every problem leaves fewer frames, or none.
class BatchCapture {
public:
    // One image of the windows with the given option bits, at their display's scale; null when none came back.
    using CompositeCapture = std::function<ImageRef(const std::vector<WindowID>& windows, std::uint32_t option)>;

    struct Outcome {
        std::vector<Frame> frames;  // in the order of the selected windows
        bool tookComposite = false;  // whether the window server gave an image, used or not
    };

    BatchCapture(const Bridging& bridging, CompositeCapture captureComposite, DiagLog diagLog);

    Outcome captureFrames(std::span<const WindowID> windowIDs, std::uint32_t optionRawValue,
                          double expectedScale) const;

private:
    struct PlacedWindow {
        WindowID window;
        Rect frame;  // points, as the window server gives it
    };

    // The selected windows whose rectangles can be captured at the scale, in order.
    std::vector<PlacedWindow> placedWindows(const std::vector<WindowID>& selected, double scale) const;
    bool isUsableComposite(const CGImage& composite, const Rect& area, double scale) const;
    static std::vector<Frame> cropFrames(const CGImage& composite, const std::vector<PlacedWindow>& windows,
                                         const Rect& area, double scale);

    const Bridging& bridging_;
    const CompositeCapture captureComposite_;
    const DiagLog diagLog_;
};

}  // namespace vell::Corvin
