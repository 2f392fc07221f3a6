#pragma once

#include "Platform/Graphics/CGImage.h"
#include "Platform/ScreenCapture/CaptureStream.h"
#include "Platform/ScreenCapture/ContentFilter.h"
#include "Platform/ScreenCapture/ScreenCaptureError.h"
#include "Platform/ScreenCapture/ShareableContent.h"
#include "Platform/ScreenCapture/StreamConfiguration.h"

#include <functional>
#include <memory>
#include <optional>

namespace vell {

// The system's screen capture: what may be captured, single screenshots, streams, and the access check.
// Requests answer through their completion, on a platform thread, with a value or an error.
class ScreenCaptureKit {
public:
    using ContentCompletion = std::function<void(std::optional<ShareableContent>, std::optional<ScreenCaptureError>)>;
    using ImageCompletion = std::function<void(ImageRef, std::optional<ScreenCaptureError>)>;

    virtual ~ScreenCaptureKit() = default;

    // Asking while the user has not allowed screen capture prompts them to, and fails.
    virtual void getShareableContent(ShareableContentOptions options, ContentCompletion completion) = 0;
    // One frame of the filter's content, rendered as the configuration says, in the 32-bit little-endian
    // premultiplied-first layout.
    virtual void captureImage(const ContentFilter& filter, const StreamConfiguration& configuration,
                              ImageCompletion completion) = 0;
    virtual std::unique_ptr<CaptureStream> makeStream(const ContentFilter& filter,
                                                      const StreamConfiguration& configuration,
                                                      std::shared_ptr<StreamDelegate> delegate) = 0;
    // Whether the user has allowed screen capture; never prompts.
    virtual bool preflightScreenCaptureAccess() = 0;
};

}  // namespace vell
