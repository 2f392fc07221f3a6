#include "Shared/Messages/PellisResponse.h"

#include "Shared/Messages/MessageCases.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace vell::Pellis {
namespace {

using namespace messages;

// Null where the service found no owner, so every element keeps its window's position.
std::optional<ProcessID> decodeSourcePID(const MessageValue& element) {
    if (element.isNull()) return std::nullopt;
    return element.integer<ProcessID>();
}

XPCMessage encodeSourcePIDs(const std::vector<std::optional<ProcessID>>& pids) {
    XPCMessage list = XPCMessage::array();
    for (const auto& pid : pids) list.push_back(pid ? XPCMessage(*pid) : XPCMessage(nullptr));
    return list;
}

std::string describeSourcePIDs(const std::vector<std::optional<ProcessID>>& pids) {
    std::vector<std::string> elements;
    elements.reserve(pids.size());
    for (const auto& pid : pids) elements.push_back(pid ? std::to_string(*pid) : "nil");
    return fmt::format("[{}]", fmt::join(elements, ", "));
}

constexpr std::array<MessageCase<Response>, 3> kCases{{
    {"start", [](const MessageValue&) { return Response::start(); }},
    {"configureLogging", [](const MessageValue&) { return Response::configureLogging(); }},
    {"sourcePIDs",
     [](const MessageValue& contents) {
         return Response::sourcePIDs(contents[kUnnamedPayloadKey].list(decodeSourcePID));
     }},
}};

struct PayloadContents {
    XPCMessage operator()(const Response::Start&) const { return emptyContents(); }
    XPCMessage operator()(const Response::ConfigureLogging&) const { return emptyContents(); }
    XPCMessage operator()(const Response::SourcePIDs& answer) const {
        return unnamedContents(encodeSourcePIDs(answer.pids));
    }
};

struct PayloadDetails {
    std::string operator()(const Response::Start&) const { return {}; }
    std::string operator()(const Response::ConfigureLogging&) const { return {}; }
    std::string operator()(const Response::SourcePIDs& answer) const { return describeSourcePIDs(answer.pids); }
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

}  // namespace vell::Pellis
