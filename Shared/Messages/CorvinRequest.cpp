#include "Shared/Messages/CorvinRequest.h"

#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>

namespace vell::Corvin {
namespace {

using namespace messages;

constexpr std::array<MessageCase<Request>, 4> kCases{{
    {"start", [](const MessageValue&) { return Request::start(); }},
    {"configureLogging",
     [](const MessageValue& contents) {
         return Request::configureLogging(decodeLogFilePath(contents), decodeRotationPolicy(contents));
     }},
    {"captureBatch",
     [](const MessageValue& contents) {
         return Request::captureBatch(contents[kUnnamedPayloadKey].decode<CaptureBatchRequest>());
     }},
    {"recycle", [](const MessageValue&) { return Request::recycle(); }},
}};

struct PayloadContents {
    XPCMessage operator()(const Request::Start&) const { return emptyContents(); }
    XPCMessage operator()(const Request::ConfigureLogging& logging) const {
        return encodeLoggingConfiguration(logging.filePath, logging.rotationPolicy);
    }
    XPCMessage operator()(const CaptureBatchRequest& batch) const { return unnamedContents(batch); }
    XPCMessage operator()(const Request::Recycle&) const { return emptyContents(); }
};

struct PayloadDetails {
    std::string operator()(const Request::Start&) const { return {}; }
    std::string operator()(const Request::ConfigureLogging& logging) const {
        return describeLoggingConfiguration(logging.filePath, logging.rotationPolicy);
    }
    std::string operator()(const CaptureBatchRequest& batch) const {
        return fmt::format("requestID: {}, {}", batch.requestID, describeCount(batch.windowIDs.size(), "window"));
    }
    std::string operator()(const Request::Recycle&) const { return {}; }
};

}  // namespace

XPCMessage Request::encoded() const {
    return encodeCase(caseName(kCases, payload), std::visit(PayloadContents{}, payload));
}

Request Request::decode(const XPCMessage& message) {
    return decodeOneCase(message, kCases);
}

std::string Request::description() const {
    return describeCase(caseName(kCases, payload), std::visit(PayloadDetails{}, payload));
}

}  // namespace vell::Corvin
