/*
 * Builds a JSON value from CBOR bytes that have already been checked, in one recursive pass. It
 * reads heads the same way as the checker and shares its constants, but tests neither lengths nor
 * the end of the input. Each function consumes exactly its own bytes and leaves the position at
 * the next item, so the order of reads matters throughout. A form newly accepted by the checker
 * needs a matching branch here.
 */
#include "Platform/Coding/CheckedCborValue.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vell {

namespace {

class CborBuild {
public:
    explicit CborBuild(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    nlohmann::json item() {
        const std::uint8_t head = bytes_[position_++];
        const auto major = static_cast<cbor::Major>(head >> 5);
        const std::uint8_t additional = head & 0x1f;
        if (major == cbor::Major::simple) return simple(additional);
        if (additional == cbor::kIndefinite) return indefinite(major);
        const std::uint64_t value = argument(additional);
        switch (major) {
            case cbor::Major::unsignedInteger: return value;
            // The check keeps value within int64, so neither the cast nor the subtraction
            // overflows: 0x20 gives -1, and 38 63 gives -1 - 99 = -100.
            case cbor::Major::negativeInteger: return -1 - static_cast<std::int64_t>(value);
            case cbor::Major::bytes: return nlohmann::json::binary(take<std::vector<std::uint8_t>>(value));
            case cbor::Major::text: return take<std::string>(value);
            case cbor::Major::array: return array(value);
            // Only maps arrive here, as the check refuses tags.
            default: return map(value);
        }
    }

private:
    std::uint64_t bigEndian(std::size_t width) {
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < width; ++index) value = (value << 8) | bytes_[position_ + index];
        position_ += width;
        return value;
    }

    std::uint64_t argument(std::uint8_t additional) {
        // 24, 25, 26 and 27 give widths of 1, 2, 4 and 8 bytes.
        return additional < 24 ? additional : bigEndian(std::size_t{1} << (additional - 24));
    }

    template <typename Bytes>
    Bytes take(std::uint64_t length) {
        const auto* start = bytes_.data() + position_;
        position_ += length;
        // The start was saved before the position moved; the range constructor copies the bytes in
        // one go into a string or a vector.
        return Bytes(start, start + length);
    }

    nlohmann::json simple(std::uint8_t additional) {
        switch (additional) {
            case 20: return false;
            case 21: return true;
            case 22: return nullptr;
            case 25: return halfPrecision(static_cast<std::uint16_t>(bigEndian(2)));
            // Widening a float to double is exact for finite values.
            case 26: return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(4))));
            // Only 27 is left, a double of eight bytes.
            default: return std::bit_cast<double>(bigEndian(8));
        }
    }

    // Sign, five exponent bits biased by 15, ten fraction bits; an exponent of 0 holds the subnormal numbers.
    static double halfPrecision(std::uint16_t bits) {
        const int exponent = (bits >> 10) & 0x1f;
        const int fraction = bits & 0x3ff;
        double magnitude = 0;
        if (exponent == 0) {
            // Subnormals have no implicit leading bit: a fraction of 1 is 2^-24.
            magnitude = std::ldexp(fraction, -24);
        } else if (exponent == 31) {
            magnitude = fraction == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
        } else {
            // Adding 1024 restores the implicit leading bit, and 25 is the bias of 15 plus the ten
            // fraction bits. 0x3c00 has exponent 15 and fraction 0, so 1024 * 2^-10 = 1.
            magnitude = std::ldexp(fraction + 1024, exponent - 25);
        }
        // Negating, rather than subtracting from zero, keeps negative zero: 0x8000 gives -0.0.
        return (bits & 0x8000) != 0 ? -magnitude : magnitude;
    }

    bool atBreak() {
        // Reads without an end test, since the check has already found the break that closes this
        // item.
        if (bytes_[position_] != cbor::kBreak) return false;
        ++position_;
        return true;
    }

    nlohmann::json indefinite(cbor::Major major) {
        if (major == cbor::Major::bytes) {
            std::vector<std::uint8_t> joined;
            while (!atBreak()) {
                // Held in a variable so that the chunk is read once and both iterators belong to
                // the same bytes.
                const nlohmann::json chunk = item();
                joined.insert(joined.end(), chunk.get_binary().begin(), chunk.get_binary().end());
            }
            return nlohmann::json::binary(std::move(joined));
        }
        if (major == cbor::Major::text) {
            std::string joined;
            while (!atBreak()) joined += item().get_ref<const std::string&>();
            return joined;
        }
        nlohmann::json container = major == cbor::Major::array ? nlohmann::json::array() : nlohmann::json::object();
        while (!atBreak()) {
            if (major == cbor::Major::array) {
                container.push_back(item());
            } else {
                addEntry(container);
            }
        }
        return container;
    }

    nlohmann::json array(std::uint64_t count) {
        nlohmann::json items = nlohmann::json::array();
        for (std::uint64_t index = 0; index < count; ++index) items.push_back(item());
        return items;
    }

    nlohmann::json map(std::uint64_t count) {
        nlohmann::json entries = nlohmann::json::object();
        for (std::uint64_t index = 0; index < count; ++index) addEntry(entries);
        return entries;
    }

    // A key given twice keeps its last value, as with the library's reader.
    void addEntry(nlohmann::json& entries) {
        // The key needs its own statement: in a single assignment the right side is evaluated
        // first, which would read the key's bytes as the value.
        std::string key = item().get<std::string>();
        entries[std::move(key)] = item();
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace

nlohmann::json checkedCborValue(std::span<const std::uint8_t> bytes) { return CborBuild(bytes).item(); }

}  // namespace vell
