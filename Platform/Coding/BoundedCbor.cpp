/*
 * Checks untrusted CBOR in one forward pass and builds a value only when the whole input has
 * passed. The checker keeps a single position that moves forward over the bytes; item reads a head
 * and hands over to the function for its kind, which comes back to item for nested data. A false
 * result ends the walk at once. The builder called afterwards does no bounds checks of its own, so
 * what is accepted here must stay within what it can read.
 */
#include "Platform/Coding/BoundedCbor.h"

#include "Platform/Coding/CheckedCborValue.h"
#include "Platform/Coding/Utf8.h"

#include <limits>
#include <string_view>

namespace vell {

namespace {

// Walks one data item after another without building anything; false at the first thing the decoder must not see.
class CborCheck {
public:
    explicit CborCheck(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The position is compared after the walk, so bytes left over after the item make it fail.
    bool isOneWholeItem() { return item(0) && position_ == bytes_.size(); }

private:
    std::size_t remaining() const { return bytes_.size() - position_; }

    bool take(std::size_t count) {
        // Comparing with what remains, rather than adding to the position, keeps a huge count from
        // overflowing.
        if (count > remaining()) return false;
        position_ += count;
        return true;
    }

    // The head's argument: its value, or the count of bytes that hold it.
    bool argument(std::uint8_t additional, std::uint64_t& value) {
        // Values below 24 are the argument itself; 24 to 27 announce 1, 2, 4 or 8 big-endian
        // bytes. The bytes 19 01 f4 have additional 25, so width 2 and value 500.
        if (additional < 24) {
            value = additional;
            return true;
        }
        if (additional > 27) return false;
        const std::size_t width = std::size_t{1} << (additional - 24);
        if (width > remaining()) return false;
        value = 0;
        for (std::size_t index = 0; index < width; ++index) value = (value << 8) | bytes_[position_ + index];
        position_ += width;
        return true;
    }

    bool item(std::size_t depth) {
        // The outermost item has depth 0, so depth 128 still passes and 129 does not. This limit
        // also bounds the recursion.
        if (depth > kMaximumCborDepth || remaining() == 0) return false;
        const std::uint8_t head = bytes_[position_++];
        const auto major = static_cast<cbor::Major>(head >> 5);
        const std::uint8_t additional = head & 0x1f;
        // Must precede the general argument, because here the additional bits select a constant or
        // a float width. A break where an item is due also lands here and is refused.
        if (major == cbor::Major::simple) return simple(additional);
        if (additional == cbor::kIndefinite) return indefinite(major, depth);
        std::uint64_t value = 0;
        if (!argument(additional, value)) return false;
        switch (major) {
            case cbor::Major::unsignedInteger: return true;
            // The number meant is -1 - value, so the largest value allowed gives exactly the
            // smallest int64.
            case cbor::Major::negativeInteger: return value <= std::uint64_t{std::numeric_limits<std::int64_t>::max()};
            case cbor::Major::bytes: return take(value);
            case cbor::Major::text: return text(value);
            // An element takes at least one byte and a map entry at least two, so an impossible
            // count is refused before looping. Dividing the remainder avoids overflow from
            // doubling the count.
            case cbor::Major::array: return value <= remaining() && items(value, depth);
            case cbor::Major::map: return value <= remaining() / 2 && entries(value, depth);
            default: return false;  // tags
        }
    }

    bool simple(std::uint8_t additional) {
        switch (additional) {
            case 20: case 21: case 22: return true;  // false, true, null
            case 25: return take(2);
            case 26: return take(4);
            case 27: return take(8);
            default: return false;
        }
    }

    bool text(std::uint64_t length) {
        if (length > remaining()) return false;
        // Taken before the position moves past the text.
        const auto* start = reinterpret_cast<const char*>(bytes_.data() + position_);
        position_ += length;
        return isValidUtf8(std::string_view(start, length));
    }

    bool items(std::uint64_t count, std::size_t depth) {
        for (std::uint64_t index = 0; index < count; ++index) {
            if (!item(depth + 1)) return false;
        }
        return true;
    }

    bool entries(std::uint64_t count, std::size_t depth) {
        for (std::uint64_t index = 0; index < count; ++index) {
            if (!key() || !item(depth + 1)) return false;
        }
        return true;
    }

    bool key() {
        // Peeks at the major type without consuming it. Depth may restart at 0 because a text item
        // nests no further than its own chunks.
        return remaining() > 0 && static_cast<cbor::Major>(bytes_[position_] >> 5) == cbor::Major::text && item(0);
    }

    bool atBreak() {
        if (remaining() == 0 || bytes_[position_] != cbor::kBreak) return false;
        ++position_;
        return true;
    }

    // Strings in definite chunks of their own kind, containers item by item, up to the break. Nothing else has an
    // indefinite length.
    bool indefinite(cbor::Major major, std::size_t depth) {
        const bool hasIndefiniteLength = major == cbor::Major::bytes || major == cbor::Major::text ||
                                         major == cbor::Major::array || major == cbor::Major::map;
        if (!hasIndefiniteLength) return false;
        while (!atBreak()) {
            // The input ended before the break.
            if (remaining() == 0) return false;
            switch (major) {
                case cbor::Major::bytes:
                case cbor::Major::text:
                    // A chunk must be a definite string of the same kind. Each text chunk is
                    // validated alone, so a character split across two chunks is refused.
                    if (static_cast<cbor::Major>(bytes_[position_] >> 5) != major ||
                        (bytes_[position_] & 0x1f) == cbor::kIndefinite || !item(depth + 1))
                        return false;
                    break;
                case cbor::Major::array:
                    if (!item(depth + 1)) return false;
                    break;
                case cbor::Major::map:
                    // A break after a key is read as the value and refused, so entries stay in
                    // pairs.
                    if (!key() || !item(depth + 1)) return false;
                    break;
                default: return false;
            }
        }
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

std::optional<nlohmann::json> decodeBoundedCbor(std::span<const std::uint8_t> bytes) {
    // Both passes must see the same bytes, since the second relies on the first.
    if (!CborCheck(bytes).isOneWholeItem()) return std::nullopt;
    return checkedCborValue(bytes);
}

}  // namespace vell
