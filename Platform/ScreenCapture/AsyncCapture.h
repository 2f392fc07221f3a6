#pragma once

#include "Platform/Concurrency/Continuation.h"
#include "Platform/ScreenCapture/ScreenCaptureKit.h"

namespace vell {

// The screen-capture requests as tasks: each resumes its caller once, on the caller's executor, with the
// value, or throws the ScreenCaptureError the request failed with.

Task<ShareableContent> shareableContent(ScreenCaptureKit& kit, ShareableContentOptions options);
Task<ImageRef> captureImage(ScreenCaptureKit& kit, ContentFilter filter, StreamConfiguration configuration);
Task<void> startCapture(CaptureStream& stream);
Task<void> stopCapture(CaptureStream& stream);

}  // namespace vell
