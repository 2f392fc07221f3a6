/*
 * Codes and describes requests through one table that ties each case name to the function
 * rebuilding that case. The two visitors supply the other direction, the payload's message and its
 * log details, and Request's methods only forward to the table.
 */
#include "Shared/Messages/CorvinRequest.h"

#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>

namespace vell::Corvin {
namespace {

using namespace messages;

// The using-declaration keeps the inherited overloads visible, which the batch overload would
// otherwise hide.
struct RequestContents : RequestPayloadContents {
    using RequestPayloadContents::operator();
    XPCMessage operator()(const CaptureBatchRequest& batch) const { return unnamedContents(batch); }
};

struct RequestDetails : RequestPayloadDetails {
    using RequestPayloadDetails::operator();
    std::string operator()(const CaptureBatchRequest& batch) const {
        return fmt::format("requestID: {}, {}", batch.requestID, describeCount(batch.windowIDs.size(), "window"));
    }
};

// Rows follow the order of the payload variant's alternatives, and 4 is their number, so a new
// case changes both places.
constexpr MessageCoding<Request, 4, RequestContents, RequestDetails> kRequestCoding{{{
    {"start", [](const MessageValue&) { return Request::start(); }},
    {"configureLogging",
     [](const MessageValue& contents) { return Request{decodeLoggingConfiguration(contents)}; }},
    {"captureBatch",
     [](const MessageValue& contents) {
         return Request::captureBatch(contents[kUnnamedPayloadKey].decode<CaptureBatchRequest>());
     }},
    {"recycle", [](const MessageValue&) { return Request::recycle(); }},
}}};

}  // namespace

XPCMessage Request::encoded() const { return kRequestCoding.encode(*this); }

Request Request::decode(const XPCMessage& message) { return kRequestCoding.decode(message); }

std::string Request::description() const { return kRequestCoding.describe(*this); }

}  // namespace vell::Corvin
