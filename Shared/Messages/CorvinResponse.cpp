/*
 * Does for answers what the request coding does for requests: a table of case names rebuilds each
 * answer, and two visitors provide contents and details. Only the capture answer carries data; the
 * other three cases just confirm.
 */
#include "Shared/Messages/CorvinResponse.h"

#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>

namespace vell::Corvin {
namespace {

using namespace messages;

struct ResponseContents : EmptyPayloadContents {
    using EmptyPayloadContents::operator();
    XPCMessage operator()(const CaptureBatchResponse& batch) const { return unnamedContents(batch); }
};

// Logs give the request number and how many frames came back, not the pixels.
struct ResponseDetails : EmptyPayloadDetails {
    using EmptyPayloadDetails::operator();
    std::string operator()(const CaptureBatchResponse& batch) const {
        return fmt::format("requestID: {}, {}", batch.requestID, describeCount(batch.frames.size(), "frame"));
    }
};

// Rows stand in the order of the payload variant's alternatives. Those without data ignore the
// contents they are handed.
constexpr MessageCoding<Response, 4, ResponseContents, ResponseDetails> kResponseCoding{{{
    {"start", [](const MessageValue&) { return Response::start(); }},
    {"configureLogging", [](const MessageValue&) { return Response::configureLogging(); }},
    {"captureBatch",
     [](const MessageValue& contents) {
         return Response::captureBatch(contents[kUnnamedPayloadKey].decode<CaptureBatchResponse>());
     }},
    {"recycle", [](const MessageValue&) { return Response::recycle(); }},
}}};

}  // namespace

XPCMessage Response::encoded() const { return kResponseCoding.encode(*this); }

Response Response::decode(const XPCMessage& message) { return kResponseCoding.decode(message); }

std::string Response::description() const { return kResponseCoding.describe(*this); }

}  // namespace vell::Corvin
