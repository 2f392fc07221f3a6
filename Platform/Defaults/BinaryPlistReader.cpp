/*
 * Turns the bytes of a binary property list into a value tree, or into nothing when they break a
 * rule of the format. The trailer is checked first, because the later steps rely on its widths,
 * counts and table position. From the root on, an object index is looked up in the offset table,
 * the marker found there picks a decoder, and collections recurse into their members. An allowance
 * shared by the whole read and a depth limit bound the work. For a domain's file, a root entry
 * that nests too deep is dropped while the rest is kept.
 */
#include "Platform/Coding/Utf8.h"
#include "Platform/Defaults/BinaryPlist.h"
#include "Platform/Defaults/ReferenceDate.h"

#include <bit>
#include <cmath>
#include <limits>

namespace vell::bplist {

namespace {

// Filled by readTrailer from the last 26 of the trailer's 32 bytes; the first six are skipped.
struct Trailer {
    std::size_t offsetWidth = 0;
    std::size_t referenceWidth = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t root = 0;
    std::uint64_t tableOffset = 0;
};

// A file may share one object among many references; what it expands to is bounded by its size, so a few
// bytes cannot unfold into more values than memory holds.
constexpr std::size_t kBaseAllowance = 1u << 20;
// A file of 100 bytes may thus spend 1,048,576 + 1,600 = 1,050,176 units.
constexpr std::size_t kAllowancePerByte = 16;

bool isWidth(std::size_t width) { return width == 1 || width == 2 || width == 4 || width == 8; }

// Good for one read only, since the allowance is used up on the way. It keeps a view, so the bytes
// must outlive it.
class ObjectReader {
public:
    explicit ObjectReader(std::string_view bytes)
        : bytes_(bytes), allowance_(kBaseAllowance + kAllowancePerByte * bytes.size()) {}

    std::optional<PlistValue> readRoot() {
        if (!readTrailer()) return std::nullopt;
        return object(trailer_.root, 0);
    }

    std::optional<DomainRead> readRootDictionary() {
        if (!readTrailer()) return std::nullopt;
        const auto offset = offsetOf(trailer_.root);
        if (!offset) return std::nullopt;
        const auto marker = static_cast<unsigned char>(bytes_[*offset]);
        if ((marker & 0xf0) != kDictionary) return std::nullopt;
        DomainRead read;
        // Called directly rather than through object(), which has no way to pass the list on. The
        // depth is 0 as in readRoot, so both ways in apply the same limit.
        auto values = dictionary(marker, *offset + 1, 0, &read.keysTooDeep);
        if (!values) return std::nullopt;
        read.values = std::move(std::get<PlistDictionary>(values->storage));
        return read;
    }

private:
    // Checks no bounds: callers make sure that the range lies in the file and that the width is at
    // most 8. The bytes 01 2c give 300.
    std::uint64_t bigEndian(std::size_t position, std::size_t width) const {
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < width; ++index) {
            value = (value << 8) | static_cast<unsigned char>(bytes_[position + index]);
        }
        return value;
    }

    bool readTrailer() {
        // The size comes first, since the reads below reach back 32 bytes from the end.
        if (bytes_.size() < kHeader.size() + kTrailerSize || !bytes_.starts_with(kHeader)) return false;
        const std::size_t start = bytes_.size() - kTrailerSize;
        trailer_ = {static_cast<unsigned char>(bytes_[start + 6]), static_cast<unsigned char>(bytes_[start + 7]),
                    bigEndian(start + 8, 8), bigEndian(start + 16, 8), bigEndian(start + 24, 8)};
        objectsEnd_ = trailer_.tableOffset;
        // The order matters: a proven width keeps the division from dividing by zero, and a table
        // that starts no later than the trailer keeps the subtraction from wrapping. Dividing the
        // room by the width, instead of multiplying the count, avoids overflow with a huge count.
        return isWidth(trailer_.offsetWidth) && isWidth(trailer_.referenceWidth) && trailer_.objectCount > 0 &&
               trailer_.root < trailer_.objectCount && trailer_.tableOffset >= kHeader.size() &&
               trailer_.tableOffset <= start &&
               trailer_.objectCount <= (start - trailer_.tableOffset) / trailer_.offsetWidth;
    }

    // Where object `index` starts; none when that lies outside the objects.
    std::optional<std::size_t> offsetOf(std::uint64_t index) const {
        // The index must be below objectCount. readTrailer checks this for the root and
        // references() for members, so the table entry read here lies before the trailer.
        const std::uint64_t offset =
            bigEndian(static_cast<std::size_t>(trailer_.tableOffset + index * trailer_.offsetWidth), trailer_.offsetWidth);
        if (offset < kHeader.size() || offset >= objectsEnd_) return std::nullopt;
        return static_cast<std::size_t>(offset);
    }

    bool fits(std::size_t position, std::uint64_t length) const {
        // Subtracts instead of adding, because position + length could wrap around for a huge
        // length.
        return position <= objectsEnd_ && length <= objectsEnd_ - position;
    }

    // Charges one unit more than the cost, so that even an empty text or collection uses up some
    // of the allowance when it is referenced over and over. Booleans are not charged here; the
    // reference that leads to one inside a collection is.
    bool spend(std::uint64_t cost) {
        if (cost >= allowance_) return false;
        allowance_ -= static_cast<std::size_t>(cost) + 1;
        return true;
    }

    // The length in a marker's low four bits, or in the integer object after it; moves `position` past it.
    std::optional<std::uint64_t> length(std::uint8_t marker, std::size_t& position) const {
        if ((marker & 0x0f) != 0x0f) return marker & 0x0f;
        if (!fits(position, 1)) return std::nullopt;
        const auto lengthMarker = static_cast<unsigned char>(bytes_[position]);
        // The low four bits are the power of two of the width. A text that starts 5f 10 14 has a
        // one-byte length of 20, and its characters begin at the fourth byte.
        const std::size_t width = std::size_t{1} << (lengthMarker & 0x0f);
        if ((lengthMarker & 0xf0) != kInteger || width > 8 || !fits(position + 1, width)) return std::nullopt;
        const std::uint64_t value = bigEndian(position + 1, width);
        // Eight-byte integers are signed in this format, so a value above the signed maximum would
        // be a negative length.
        if (width == 8 && value > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) return std::nullopt;
        position += 1 + width;
        return value;
    }

    std::optional<PlistValue> object(std::uint64_t index, std::size_t depth) {
        const auto offset = offsetOf(index);
        if (!offset) return std::nullopt;
        // This also ends a collection that contains itself: the descent stops at depth 257 at the
        // latest. The flag tells this failure from damaged data.
        if (depth > kMaximumDepth) {
            tooDeep_ = true;
            return std::nullopt;
        }
        const auto marker = static_cast<unsigned char>(bytes_[*offset]);
        std::size_t position = *offset + 1;
        switch (marker & 0xf0) {
            case 0x00:
                if (marker == kFalse || marker == kTrue) return PlistValue(marker == kTrue);
                return std::nullopt;
            case kInteger: return integer(marker, position);
            case kReal: return real(marker, position);
            // The date marker is 0x33, so only its high bits can match here; date() then compares
            // the whole marker.
            case kDate & 0xf0: return date(marker, position);
            case kData: return data(marker, position);
            case kAsciiString: return asciiText(marker, position);
            case kUtf16String: return utf16Text(marker, position);
            case kArray: return array(marker, position, depth);
            case kDictionary: return dictionary(marker, position, depth);
            default: return std::nullopt;
        }
    }

    // 1, 2 and 4 bytes are unsigned, 8 signed, 16 a signed 128-bit integer that must lie from -2^63 to 2^64 - 1.
    std::optional<PlistValue> integer(std::uint8_t marker, std::size_t position) {
        // Marker 0x10 means one byte, 0x13 eight and 0x14 sixteen; larger powers are refused.
        const std::size_t width = std::size_t{1} << (marker & 0x0f);
        if (width > 16 || !fits(position, width) || !spend(width)) return std::nullopt;
        if (width < 8) return PlistValue(bigEndian(position, width));
        if (width == 8) return PlistValue(static_cast<std::int64_t>(bigEndian(position, 8)));
        // The value fits 64 bits only if the high half merely extends the low one: all zeros for 0
        // to 2^64 - 1, or all ones over a low half with its top bit set for a negative number. A
        // high half of ones over a low half ending in fb, with ones before it, is -5.
        const std::uint64_t high = bigEndian(position, 8);
        const std::uint64_t low = bigEndian(position + 8, 8);
        if (high == 0) return PlistValue(low);
        if (high == ~std::uint64_t{0} && static_cast<std::int64_t>(low) < 0) return PlistValue(static_cast<std::int64_t>(low));
        return std::nullopt;
    }

    std::optional<PlistValue> real(std::uint8_t marker, std::size_t position) {
        // Only 0x22, a four-byte float, and 0x23, an eight-byte double, are accepted.
        if (marker == (kReal | 2) && fits(position, 4) && spend(4)) {
            return PlistValue(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(position, 4)))));
        }
        if (marker == (kReal | 3) && fits(position, 8) && spend(8)) {
            return PlistValue(std::bit_cast<double>(bigEndian(position, 8)));
        }
        return std::nullopt;
    }

    // Seconds since 2001 as a double, kept to the whole microsecond.
    std::optional<PlistValue> date(std::uint8_t marker, std::size_t position) {
        if (marker != kDate || !fits(position, 8) || !spend(8)) return std::nullopt;
        const double microseconds = std::round(std::bit_cast<double>(bigEndian(position, 8)) * 1e6);
        constexpr double kLimit = 9.2e18;  // inside the range of PlistDate, clear of the reference date's offset
        // Written as a negated comparison so that NaN is refused too, as it compares false with
        // everything. Below the limit the cast to 64 bits cannot overflow. 1.5 seconds arrive here
        // as 1,500,000.
        if (!(std::abs(microseconds) < kLimit)) return std::nullopt;
        return PlistValue(PlistDate(kReferenceDate) + std::chrono::microseconds(static_cast<std::int64_t>(microseconds)));
    }

    std::optional<PlistValue> data(std::uint8_t marker, std::size_t position) {
        const auto count = length(marker, position);
        if (!count || !fits(position, *count) || !spend(*count)) return std::nullopt;
        const auto* start = reinterpret_cast<const std::uint8_t*>(bytes_.data() + position);
        return PlistValue(PlistData(start, start + *count));
    }

    std::optional<PlistValue> asciiText(std::uint8_t marker, std::size_t position) {
        const auto count = length(marker, position);
        if (!count || !fits(position, *count) || !spend(*count)) return std::nullopt;
        std::u16string units;
        // A byte of 0x80 or above is not ASCII and becomes U+FFFD instead of failing the file: 61
        // e9 reads as "a" and one replacement character.
        for (const char character : bytes_.substr(position, *count)) {
            const auto byte = static_cast<unsigned char>(character);
            units += byte < 0x80 ? char16_t{byte} : u'\ufffd';
        }
        return PlistValue(utf8FromUtf16(units));
    }

    std::optional<PlistValue> utf16Text(std::uint8_t marker, std::size_t position) {
        const auto count = length(marker, position);
        // The length counts 16-bit units, so 3 means six bytes. Comparing it with half the object
        // area first keeps the doubling from overflowing.
        if (!count || *count > objectsEnd_ / 2 || !fits(position, *count * 2) || !spend(*count * 2)) return std::nullopt;
        std::u16string units;
        for (std::uint64_t index = 0; index < *count; ++index) {
            units += static_cast<char16_t>(bigEndian(position + 2 * index, 2));
        }
        return PlistValue(utf8FromUtf16(units));
    }

    // The references of a collection: `count` object indices from `position` on.
    std::optional<std::vector<std::uint64_t>> references(std::size_t position, std::uint64_t count) {
        const std::size_t width = trailer_.referenceWidth;
        // The count is limited before it is multiplied, and the bytes must be present before
        // memory is reserved for the indices.
        if (count > objectsEnd_ / width || !fits(position, count * width) || !spend(count * width)) return std::nullopt;
        std::vector<std::uint64_t> indices;
        indices.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t index = 0; index < count; ++index) {
            indices.push_back(bigEndian(position + index * width, width));
            // Refused here because offsetOf reads the table without checking the index again.
            if (indices.back() >= trailer_.objectCount) return std::nullopt;
        }
        return indices;
    }

    std::optional<PlistValue> array(std::uint8_t marker, std::size_t position, std::size_t depth) {
        const auto count = length(marker, position);
        const auto items = count ? references(position, *count) : std::nullopt;
        if (!items) return std::nullopt;
        PlistArray array;
        array.reserve(items->size());
        for (const std::uint64_t item : *items) {
            auto value = object(item, depth + 1);
            if (!value) return std::nullopt;
            array.push_back(std::move(*value));
        }
        return PlistValue(std::move(array));
    }

    // With `keysTooDeep`, an entry whose value nests too deep is left out and its key gathered there.
    std::optional<PlistValue> dictionary(std::uint8_t marker, std::size_t position, std::size_t depth,
                                         std::vector<std::string>* keysTooDeep = nullptr) {
        const auto count = length(marker, position);
        // The keys' references all come first, then the values': with two entries, references 0
        // and 1 are keys, and 2 and 3 their values. The bound on the count keeps its doubling from
        // overflowing.
        const auto references = count && *count <= objectsEnd_ ? this->references(position, *count * 2) : std::nullopt;
        if (!references) return std::nullopt;
        PlistDictionary entries;
        for (std::size_t index = 0; index < *count; ++index) {
            auto key = object((*references)[index], depth + 1);
            if (!key || !key->getIf<std::string>()) return std::nullopt;
            std::string& name = std::get<std::string>(key->storage);
            // Cleared for each entry, so that a skipped entry does not make a later, damaged value
            // look too deep.
            if (keysTooDeep) tooDeep_ = false;
            auto value = object((*references)[*count + index], depth + 1);
            // Nested dictionaries get no list, so a failure inside them climbs up to the root's
            // entry, and that whole entry is dropped.
            if (!value && tooDeep_ && keysTooDeep) {
                keysTooDeep->push_back(std::move(name));
                continue;
            }
            if (!value) return std::nullopt;
            // When a key occurs twice, the later entry wins.
            entries.insert_or_assign(std::move(name), std::move(*value));
        }
        return PlistValue(std::move(entries));
    }

    std::string_view bytes_;
    std::size_t allowance_;
    Trailer trailer_;
    std::size_t objectsEnd_ = 0;
    // Whether the last value that failed to read failed by nesting too deep.
    bool tooDeep_ = false;
};

}  // namespace

std::optional<PlistValue> read(std::string_view bytes) { return ObjectReader(bytes).readRoot(); }

std::optional<DomainRead> readDomain(std::string_view bytes) { return ObjectReader(bytes).readRootDictionary(); }

}  // namespace vell::bplist
