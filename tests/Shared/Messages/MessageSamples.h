#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Diagnostics/RotationPolicy.h"
#include "Shared/Messages/CorvinFrame.h"
#include "Shared/WindowServer/WindowInfo.h"

#include <string>

namespace vell::test {

inline const RotationPolicy kPolicy{.maxFileSizeBytes = 10'485'760, .rotationInterval = 86'400, .retentionDays = 2,
                                    .maxFileCount = 50};

inline const WindowInfo kClockWindow{120, 80001, makeRect(1200, 0, 60, 24), 25, "Clock", "ControlCenter", true};
inline const WindowInfo kUntitledWindow{121, 412, makeRect(1100, 0, 30, 24), 25, std::nullopt, std::nullopt, false};

// A 2 × 1 frame with a padded row.
Corvin::Frame sampleFrame();

// What the message went through between the processes: the one coder both sides use.
XPCMessage throughWire(const XPCMessage& message);

// A copy of `message` with the value at the JSON pointer `at` replaced; a discarded value removes the key.
XPCMessage changed(XPCMessage message, const std::string& at, XPCMessage value);

// Marks a key to remove in changed().
inline const XPCMessage kRemoved(XPCMessage::value_t::discarded);

}  // namespace vell::test
