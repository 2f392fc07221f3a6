#pragma once

#include <cstdint>

namespace vell {

// Where a pixel keeps its alpha, as the low five bits of a bitmap-info value.
enum class AlphaInfo : std::uint32_t {
    none = 0,
    premultipliedLast = 1,
    premultipliedFirst = 2,
    last = 3,
    first = 4,
    noneSkipLast = 5,
    noneSkipFirst = 6,
    only = 7,
};

// The byte order of 32-bit pixels, bits 12 to 14 of a bitmap-info value. The default order stores pixels as
// big-endian does: components in memory in the order the alpha info names them.
enum class ByteOrder : std::uint32_t {
    standard = 0,
    little32 = 2u << 12,
    big32 = 4u << 12,
};

// A bitmap-info value: alpha info and byte order, as the system stores and compares them.
struct BitmapInfo {
    std::uint32_t raw = 0;

    constexpr BitmapInfo() = default;
    constexpr explicit BitmapInfo(std::uint32_t value) : raw(value) {}
    constexpr BitmapInfo(AlphaInfo alpha, ByteOrder order)
        : raw(static_cast<std::uint32_t>(alpha) | static_cast<std::uint32_t>(order)) {}

    constexpr AlphaInfo alphaInfo() const { return static_cast<AlphaInfo>(raw & 0x1Fu); }
    constexpr ByteOrder byteOrder() const { return static_cast<ByteOrder>(raw & 0x7000u); }
    constexpr bool operator==(const BitmapInfo&) const = default;
};

// 8-bit components, alpha first and premultiplied, 32-bit little-endian: memory bytes blue, green, red, alpha
// (8194). The layout of captured frames and of the image helpers' sample bitmaps.
inline constexpr BitmapInfo kPremultipliedFirst32Little{AlphaInfo::premultipliedFirst, ByteOrder::little32};

// 8-bit components, alpha last and premultiplied, 32-bit big-endian: memory bytes red, green, blue, alpha.
inline constexpr BitmapInfo kPremultipliedLast32Big{AlphaInfo::premultipliedLast, ByteOrder::big32};

}  // namespace vell
