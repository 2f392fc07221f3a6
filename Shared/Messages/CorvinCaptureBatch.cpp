/*
 * Turns capture batch requests and answers into keyed messages and back. Each writer and its
 * reader must agree on the key names, and the layout of a single frame is left to Frame's own
 * coding.
 */
#include "Shared/Messages/CorvinCaptureBatch.h"

#include "Shared/Messages/MessageValue.h"

namespace vell::Corvin {

using messages::MessageValue;

void to_json(XPCMessage& json, const CaptureBatchRequest& request) {
    json = XPCMessage::object();
    json["requestID"] = request.requestID;
    json["windowIDs"] = request.windowIDs;
    json["optionRawValue"] = request.optionRawValue;
    json["expectedScale"] = request.expectedScale;
}

void from_json(const XPCMessage& json, CaptureBatchRequest& request) {
    const MessageValue coded(json, {});
    // Fields are assigned as they are read, so an exception at a later key leaves the request
    // partly overwritten.
    request.requestID = coded["requestID"].integer<std::uint64_t>();
    // Each entry is read as a WindowID by the member function passed in.
    request.windowIDs = coded["windowIDs"].list(&MessageValue::integer<WindowID>);
    request.optionRawValue = coded["optionRawValue"].integer<std::uint32_t>();
    request.expectedScale = coded["expectedScale"].real();
}

void to_json(XPCMessage& json, const CaptureBatchResponse& response) {
    json = XPCMessage::object();
    json["requestID"] = response.requestID;
    json["instanceID"] = response.instanceID;
    json["frames"] = response.frames;
}

void from_json(const XPCMessage& json, CaptureBatchResponse& response) {
    const MessageValue coded(json, {});
    response.requestID = coded["requestID"].integer<std::uint64_t>();
    response.instanceID = coded["instanceID"].integer<std::uint64_t>();
    response.frames = coded["frames"].list(&MessageValue::decode<Frame>);
}

}  // namespace vell::Corvin
