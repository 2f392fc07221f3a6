#pragma once

#include <cstddef>
#include <cstdint>

namespace vell::Corvin {

inline constexpr std::int64_t kMaxFrameSide = 16384;         // pixels, each of width and height
inline constexpr std::int64_t kMaxFramePixelBytes = 4194304;  // 4 MiB: bytesPerRow × height

// Whether a buffer of `byteCount` bytes holds a frame laid out as said: a size of 1 to 16384 pixels each way, rows
// of at least 4 bytes per pixel, at most 4 MiB of rows, and every row in the buffer, checked in this order. Both
// sides check frames with it, and neither trusts the numbers not to overflow.
bool isUsablePixelLayout(std::int64_t width, std::int64_t height, std::int64_t bytesPerRow, std::size_t byteCount);

}  // namespace vell::Corvin
