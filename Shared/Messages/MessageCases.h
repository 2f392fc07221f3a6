#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Messages/MessageValue.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

// The coded form every request and response shares: a keyed container whose one entry is named after the case
// and holds a keyed container of the case's payload.

namespace vell::messages {

// The key of a case's single unnamed payload value.
inline constexpr std::string_view kUnnamedPayloadKey = "_0";

// One case of a record: its key and how its payload container reads back. A record's table lists its cases in
// the order of its payload variant's alternatives, so a value's index names its case.
template <class Record>
struct MessageCase {
    std::string_view name;
    Record (*decode)(const MessageValue& contents);
};

template <class Record, std::size_t CaseCount, class... Alternatives>
std::string_view caseName(const std::array<MessageCase<Record>, CaseCount>& cases,
                          const std::variant<Alternatives...>& payload) {
    static_assert(sizeof...(Alternatives) == CaseCount, "one case per payload alternative");
    return cases[payload.index()].name;
}

[[noreturn]] void failForCaseCount(const MessageValue& message);

// Keys that name no case are ignored; exactly one case key must remain, and its value must be a keyed
// container. Throws MessageDecodingError.
template <class Record, std::size_t CaseCount>
Record decodeOneCase(const XPCMessage& message, const std::array<MessageCase<Record>, CaseCount>& cases) {
    const MessageValue outer(message, {});
    const MessageCase<Record>* found = nullptr;
    std::size_t caseKeyCount = 0;
    for (const MessageCase<Record>& candidate : cases) {
        if (!outer.contains(candidate.name)) continue;
        found = &candidate;
        ++caseKeyCount;
    }
    if (caseKeyCount != 1) failForCaseCount(outer);
    return found->decode(outer.nestedContainer(found->name));
}

XPCMessage encodeCase(std::string_view name, XPCMessage contents);

// The contents of a case without payload.
XPCMessage emptyContents();

// The contents of a case whose payload is one unnamed value.
XPCMessage unnamedContents(XPCMessage payload);

// "start", or "captureBatch(requestID: 7, 2 frames)" when the case has details to show.
std::string describeCase(std::string_view name, std::string_view details);

// "1 window", "3 windows".
std::string describeCount(std::size_t count, std::string_view noun);

// The parts of a record's `Contents` and `Details` visitors that every record shares: a payload without members
// is coded as an empty container and shows no details. A record's visitor derives from these and adds an
// overload for each payload that carries something.
struct EmptyPayloadContents {
    template <class Payload>
        requires std::is_empty_v<Payload>
    XPCMessage operator()(const Payload&) const {
        return emptyContents();
    }
};

struct EmptyPayloadDetails {
    template <class Payload>
        requires std::is_empty_v<Payload>
    std::string operator()(const Payload&) const {
        return {};
    }
};

// A record's whole coded form: its case table, what each payload writes into its case (`Contents`) and what a
// description shows of it (`Details`). A record holds its payload variant as `payload` and forwards its encoding,
// decoding and description here.
template <class Record, std::size_t CaseCount, class Contents, class Details>
struct MessageCoding {
    std::array<MessageCase<Record>, CaseCount> cases;

    XPCMessage encode(const Record& record) const {
        return encodeCase(caseName(cases, record.payload), std::visit(Contents{}, record.payload));
    }

    // Throws MessageDecodingError.
    Record decode(const XPCMessage& message) const { return decodeOneCase(message, cases); }

    std::string describe(const Record& record) const {
        return describeCase(caseName(cases, record.payload), std::visit(Details{}, record.payload));
    }
};

}  // namespace vell::messages
