#include "Simulator/Link/Framing.h"

#include "Platform/Coding/BoundedCbor.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace vell::sim {

namespace {

constexpr std::size_t kHeaderSize = 4;

std::size_t frameBodySize(const std::uint8_t* header) {
    std::size_t size = 0;
    for (std::size_t index = 0; index < kHeaderSize; ++index) size = (size << 8) | header[index];
    return size;
}

// The bytes of the binary values in a message: an image's pixels, which make nearly all of its frame.
std::size_t binaryBytes(const nlohmann::json& value) {
    if (value.is_binary()) return value.get_binary().size();
    std::size_t bytes = 0;
    if (value.is_structured()) {
        for (const nlohmann::json& member : value) bytes += binaryBytes(member);
    }
    return bytes;
}

}  // namespace

// The body is written straight after room for its header, which is filled in once its length is known: a call with
// a window's pixels is megabytes, not copied again, and the frame has room for them from the start, so that it is
// not moved to a buffer twice the size each time it fills.
std::vector<std::uint8_t> encodeFrame(const nlohmann::json& message) {
    constexpr std::size_t kRoomBesideBinaries = 4096;
    std::vector<std::uint8_t> frame;
    frame.reserve(kHeaderSize + binaryBytes(message) + kRoomBesideBinaries);
    frame.resize(kHeaderSize);
    nlohmann::json::to_cbor(message, frame);
    const auto size = static_cast<std::uint32_t>(frame.size() - kHeaderSize);
    for (std::size_t index = 0; index < kHeaderSize; ++index) {
        frame[index] = static_cast<std::uint8_t>(size >> (8 * (kHeaderSize - 1 - index)));
    }
    return frame;
}

// Keeps the new bytes one boundary at a time, so that the header of every frame is checked before its body is kept.
void FrameDecoder::append(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const std::size_t taken = std::min(size, nextBoundary() - buffer_.size());
        buffer_.insert(buffer_.end(), data, data + taken);
        data += taken;
        size -= taken;
        while (buffer_.size() == nextBoundary()) crossBoundary();
    }
}

std::size_t FrameDecoder::nextBoundary() const { return frameEnd_ ? *frameEnd_ : wholeFrames_ + kHeaderSize; }

void FrameDecoder::crossBoundary() {
    if (frameEnd_) {
        wholeFrames_ = *frameEnd_;
        frameEnd_.reset();
        return;
    }
    const std::size_t size = frameBodySize(buffer_.data() + wholeFrames_);
    if (size > maximumFrameSize_) throw FramingError("frame too large");
    frameEnd_ = wholeFrames_ + kHeaderSize + size;
    // Room for the whole frame at once, so that a frame of megabytes is not moved again each time the buffer grows.
    buffer_.reserve(*frameEnd_);
}

std::optional<nlohmann::json> FrameDecoder::next() {
    if (wholeFrames_ == 0) return std::nullopt;
    const std::size_t size = frameBodySize(buffer_.data());
    auto message = decodeBoundedCbor(std::span(buffer_).subspan(kHeaderSize, size));
    const std::size_t frame = kHeaderSize + size;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(frame));
    wholeFrames_ -= frame;
    if (frameEnd_) *frameEnd_ -= frame;
    if (!message) throw FramingError("frame is not CBOR");
    return std::move(*message);
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

}  // namespace vell::sim
