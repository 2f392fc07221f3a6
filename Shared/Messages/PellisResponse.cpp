/*
 * Codes Response through a table whose entries follow the order of the payload variant, since the
 * case name is taken by index. The list of owners keeps its length and order in both directions,
 * so entry i still belongs to window i of the request.
 */
#include "Shared/Messages/PellisResponse.h"

#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vell::Pellis {
namespace {

using namespace messages;

// Null where the service found no owner, so every element keeps its window's position.
std::optional<ProcessID> decodeSourcePID(const MessageValue& element) {
    // Null has to be tested first, as integer() would reject it as a type mismatch.
    if (element.isNull()) return std::nullopt;
    return element.integer<ProcessID>();
}

XPCMessage encodeSourcePIDs(const std::vector<std::optional<ProcessID>>& pids) {
    XPCMessage list = XPCMessage::array();
    // Gaps are written as null and not skipped: 501, none, 77 becomes [501, null, 77]. Leaving the
    // gap out would move 77 to the second window.
    for (const auto& pid : pids) list.push_back(pid ? XPCMessage(*pid) : XPCMessage(nullptr));
    return list;
}

// The same three entries are shown as "[501, nil, 77]", and an empty list as "[]".
std::string describeSourcePIDs(const std::vector<std::optional<ProcessID>>& pids) {
    std::vector<std::string> elements;
    elements.reserve(pids.size());
    for (const auto& pid : pids) elements.push_back(pid ? std::to_string(*pid) : "nil");
    return fmt::format("[{}]", fmt::join(elements, ", "));
}

struct ResponseContents : EmptyPayloadContents {
    using EmptyPayloadContents::operator();
    XPCMessage operator()(const Response::SourcePIDs& answer) const {
        return unnamedContents(encodeSourcePIDs(answer.pids));
    }
};

struct ResponseDetails : EmptyPayloadDetails {
    using EmptyPayloadDetails::operator();
    std::string operator()(const Response::SourcePIDs& answer) const { return describeSourcePIDs(answer.pids); }
};

// The first two cases ignore what their container holds, so extra keys in it do not fail decoding.
constexpr MessageCoding<Response, 3, ResponseContents, ResponseDetails> kResponseCoding{{{
    {"start", [](const MessageValue&) { return Response::start(); }},
    {"configureLogging", [](const MessageValue&) { return Response::configureLogging(); }},
    {"sourcePIDs",
     [](const MessageValue& contents) {
         return Response::sourcePIDs(contents[kUnnamedPayloadKey].list(decodeSourcePID));
     }},
}}};

}  // namespace

XPCMessage Response::encoded() const { return kResponseCoding.encode(*this); }

Response Response::decode(const XPCMessage& message) { return kResponseCoding.decode(message); }

std::string Response::description() const { return kResponseCoding.describe(*this); }

}  // namespace vell::Pellis
