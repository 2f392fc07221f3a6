#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Messages/CorvinFrame.h"

#include <cstdint>
#include <vector>

namespace vell::Corvin {

// One capture of a batch of menu-bar item windows. Coded as a keyed container with "requestID", "windowIDs",
// "optionRawValue" and "expectedScale", all required.
struct CaptureBatchRequest {
    std::uint64_t requestID = 0;  // chosen by the client per attempt, copied into the answer
    std::vector<WindowID> windowIDs;
    std::uint32_t optionRawValue = 0;  // window-image option bits
    double expectedScale = 0;

    bool operator==(const CaptureBatchRequest&) const = default;
};

// The answer: one frame per window the service captured. Coded with "requestID", "instanceID" and "frames".
struct CaptureBatchResponse {
    std::uint64_t requestID = 0;
    std::uint64_t instanceID = 0;  // the same in every answer of one service process
    std::vector<Frame> frames;

    bool operator==(const CaptureBatchResponse&) const = default;
};

// The readers throw MessageDecodingError, placed relative to the record.
void to_json(XPCMessage& json, const CaptureBatchRequest& request);
void from_json(const XPCMessage& json, CaptureBatchRequest& request);
void to_json(XPCMessage& json, const CaptureBatchResponse& response);
void from_json(const XPCMessage& json, CaptureBatchResponse& response);

}  // namespace vell::Corvin
