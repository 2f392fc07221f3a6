/*
 * Defines the service's answer as a variant with one alternative per request case, built by the
 * static functions and turned into messages by encoded and decode.
 */
#pragma once

#include "Platform/XPC/XPCMessage.h"
#include "Shared/Messages/CorvinCaptureBatch.h"

#include <string>
#include <variant>

namespace vell::Corvin {

// What the capture service answers: the case of the request's name. Coded like Request.
struct Response {
    // The empty structs are separate types so that the variant can tell cases without data apart.
    struct Start {
        bool operator==(const Start&) const = default;
    };
    struct ConfigureLogging {
        bool operator==(const ConfigureLogging&) const = default;
    };
    struct Recycle {
        bool operator==(const Recycle&) const = default;
    };

    // A default-constructed Response holds Start, the first alternative.
    std::variant<Start, ConfigureLogging, CaptureBatchResponse, Recycle> payload;

    static Response start() { return {Start{}}; }
    static Response configureLogging() { return {ConfigureLogging{}}; }
    static Response captureBatch(CaptureBatchResponse batch) { return {std::move(batch)}; }
    static Response recycle() { return {Recycle{}}; }

    XPCMessage encoded() const;
    // Throws MessageDecodingError.
    static Response decode(const XPCMessage& message);

    std::string description() const;

    // Answers are equal when they hold the same case with equal data.
    bool operator==(const Response&) const = default;
};

}  // namespace vell::Corvin
