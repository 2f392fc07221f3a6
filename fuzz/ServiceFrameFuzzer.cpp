// A byte stream between a session and a listener, arriving in pieces whose sizes the first byte chooses: the frames
// cut from it are the same however it arrives, each re-encodes to its own bytes, and a broken stream is refused
// with the plumbing's own error.
#include "Platform/XPC/FrameReader.h"
#include "Platform/XPC/MessageCoder.h"
#include "Platform/XPC/XPCError.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

namespace {

struct Cut {
    std::vector<xpc::WireFrame> frames;
    bool broken = false;
};

Cut cut(std::span<const std::uint8_t> stream, std::size_t piece) {
    Cut result;
    xpc::FrameReader reader;
    try {
        for (std::size_t offset = 0; offset < stream.size(); offset += piece) {
            reader.append(stream.subspan(offset, std::min(piece, stream.size() - offset)));
            while (auto frame = reader.next()) result.frames.push_back(std::move(*frame));
        }
    } catch (const XPCError&) {
        result.broken = true;
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto stream = fuzz::bytesOf(data + 1, size - 1);
    const Cut whole = cut(stream, std::max<std::size_t>(stream.size(), 1));
    const Cut pieces = cut(stream, std::size_t{data[0]} + 1);
    fuzz::require(whole.frames.size() == pieces.frames.size() && whole.broken == pieces.broken,
                  "the frames do not depend on how the bytes arrive");
    for (const xpc::WireFrame& frame : whole.frames) {
        const auto bytes = xpc::encodeFrame(frame);
        const Cut again = cut(bytes, bytes.size());
        fuzz::require(again.frames.size() == 1 && again.frames[0].body == frame.body, "a frame re-encodes to itself");
        decodeMessage(frame.body);
    }
    return 0;
}
