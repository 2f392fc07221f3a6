#include "Shared/Messages/CorvinResponse.h"

#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>

namespace vell::Corvin {
namespace {

using namespace messages;

constexpr std::array<MessageCase<Response>, 4> kCases{{
    {"start", [](const MessageValue&) { return Response::start(); }},
    {"configureLogging", [](const MessageValue&) { return Response::configureLogging(); }},
    {"captureBatch",
     [](const MessageValue& contents) {
         return Response::captureBatch(contents[kUnnamedPayloadKey].decode<CaptureBatchResponse>());
     }},
    {"recycle", [](const MessageValue&) { return Response::recycle(); }},
}};

struct PayloadContents {
    XPCMessage operator()(const Response::Start&) const { return emptyContents(); }
    XPCMessage operator()(const Response::ConfigureLogging&) const { return emptyContents(); }
    XPCMessage operator()(const CaptureBatchResponse& batch) const { return unnamedContents(batch); }
    XPCMessage operator()(const Response::Recycle&) const { return emptyContents(); }
};

struct PayloadDetails {
    std::string operator()(const Response::Start&) const { return {}; }
    std::string operator()(const Response::ConfigureLogging&) const { return {}; }
    std::string operator()(const CaptureBatchResponse& batch) const {
        return fmt::format("requestID: {}, {}", batch.requestID, describeCount(batch.frames.size(), "frame"));
    }
    std::string operator()(const Response::Recycle&) const { return {}; }
};

}  // namespace

XPCMessage Response::encoded() const {
    return encodeCase(caseName(kCases, payload), std::visit(PayloadContents{}, payload));
}

Response Response::decode(const XPCMessage& message) {
    return decodeOneCase(message, kCases);
}

std::string Response::description() const {
    return describeCase(caseName(kCases, payload), std::visit(PayloadDetails{}, payload));
}

}  // namespace vell::Corvin
