#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/XPC/XPCError.h"
#include "Platform/XPC/XPCMessage.h"

#include <functional>
#include <variant>

namespace vell {

// How one request ended: the peer's reply, or the error that stands in for it.
class XPCReply {
public:
    explicit XPCReply(XPCMessage message) : outcome_(std::move(message)) {}
    explicit XPCReply(XPCError error) : outcome_(std::move(error)) {}

    bool hasMessage() const { return outcome_.index() == 0; }
    const XPCMessage& message() const { return std::get<0>(outcome_); }
    const XPCError& error() const { return std::get<1>(outcome_); }

private:
    std::variant<XPCMessage, XPCError> outcome_;
};

using XPCReplyHandler = std::function<void(XPCReply)>;

}  // namespace vell
