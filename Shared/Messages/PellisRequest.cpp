#include "Shared/Messages/PellisRequest.h"

#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/MessageCases.h"
#include "Shared/WindowServer/WindowInfo+Coding.h"

namespace vell::Pellis {
namespace {

using namespace messages;

constexpr std::array<MessageCase<Request>, 3> kCases{{
    {"start", [](const MessageValue&) { return Request::start(); }},
    {"configureLogging",
     [](const MessageValue& contents) {
         return Request::configureLogging(decodeLogFilePath(contents), decodeRotationPolicy(contents));
     }},
    {"sourcePIDs",
     [](const MessageValue& contents) {
         return Request::sourcePIDs(
             contents[kUnnamedPayloadKey].list(&MessageValue::decodeForeign<WindowInfo, WindowInfoDecodingError>));
     }},
}};

struct PayloadContents {
    XPCMessage operator()(const Request::Start&) const { return emptyContents(); }
    XPCMessage operator()(const Request::ConfigureLogging& logging) const {
        return encodeLoggingConfiguration(logging.filePath, logging.rotationPolicy);
    }
    XPCMessage operator()(const Request::SourcePIDs& request) const { return unnamedContents(request.windows); }
};

// Window titles stay out of log lines: the count says enough.
struct PayloadDetails {
    std::string operator()(const Request::Start&) const { return {}; }
    std::string operator()(const Request::ConfigureLogging& logging) const {
        return describeLoggingConfiguration(logging.filePath, logging.rotationPolicy);
    }
    std::string operator()(const Request::SourcePIDs& request) const {
        return describeCount(request.windows.size(), "window");
    }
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

}  // namespace vell::Pellis
