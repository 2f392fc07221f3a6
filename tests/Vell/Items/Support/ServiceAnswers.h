#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Messages/CorvinFrame.h"
#include "Shared/Messages/CorvinResponse.h"

namespace vell::test {

// The item service as it answers when all is well: each request with its own case, and the owner of window n
// as process 1000 + n.
XPCMessage pellisAnswer(const XPCMessage& request);

// The scale of every frame the capture service below answers with.
inline constexpr double kCapturedScale = 2;

// A plausible 2 × 2 frame of `window`.
Corvin::Frame capturedFrame(WindowID window);

// The answer to `batch`: a frame per window, in its order.
Corvin::Response capturedBatch(const Corvin::CaptureBatchRequest& batch);

// The capture service as it answers when all is well: each request with its own case, and a frame per window.
XPCMessage corvinAnswer(const XPCMessage& request);

}  // namespace vell::test
