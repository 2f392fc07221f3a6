/*
 * Codes Request through one table: encoding and description pick an entry by the payload's variant
 * index, decoding finds it by key. The entries must therefore stay in the order of the variant's
 * alternatives; swapping two would still compile but write the wrong case name.
 */
#include "Shared/Messages/PellisRequest.h"

#include "Shared/Messages/LoggingConfigurationCoding.h"
#include "Shared/Messages/MessageCases.h"
#include "Shared/WindowServer/WindowInfo+Coding.h"

namespace vell::Pellis {
namespace {

using namespace messages;

// The using declaration keeps the inherited overloads visible beside the one below; without it
// std::visit would have none for the other payloads.
struct RequestContents : RequestPayloadContents {
    using RequestPayloadContents::operator();
    XPCMessage operator()(const Request::SourcePIDs& request) const { return unnamedContents(request.windows); }
};

// Window titles stay out of log lines: the count says enough.
struct RequestDetails : RequestPayloadDetails {
    using RequestPayloadDetails::operator();
    std::string operator()(const Request::SourcePIDs& request) const {
        return describeCount(request.windows.size(), "window");
    }
};

constexpr MessageCoding<Request, 3, RequestContents, RequestDetails> kRequestCoding{{{
    {"start", [](const MessageValue&) { return Request::start(); }},
    {"configureLogging",
     [](const MessageValue& contents) { return Request{decodeLoggingConfiguration(contents)}; }},
    {"sourcePIDs",
     [](const MessageValue& contents) {
         // A window whose from_json throws WindowInfoDecodingError becomes dataCorrupted at its
         // index, sourcePIDs._0.1 for the second.
         return Request::sourcePIDs(
             contents[kUnnamedPayloadKey].list(&MessageValue::decodeForeign<WindowInfo, WindowInfoDecodingError>));
     }},
}}};

}  // namespace

XPCMessage Request::encoded() const { return kRequestCoding.encode(*this); }

Request Request::decode(const XPCMessage& message) { return kRequestCoding.decode(message); }

std::string Request::description() const { return kRequestCoding.describe(*this); }

}  // namespace vell::Pellis
