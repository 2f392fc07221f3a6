#pragma once

#include "Platform/XPC/WireFrame.h"

#include <optional>
#include <span>

namespace vell::xpc {

// Cuts a byte stream into wire frames, however the bytes arrive.
class FrameReader {
public:
    void append(std::span<const std::uint8_t> bytes);

    // The next whole frame, or absent until more bytes arrive. Throws XPCError(interrupted) for a length outside
    // the limits or an unknown kind: nothing after such a frame can be trusted.
    std::optional<WireFrame> next();

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t consumed_ = 0;
};

}  // namespace vell::xpc
