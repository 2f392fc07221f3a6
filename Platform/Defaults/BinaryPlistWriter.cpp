/*
 * Turns a value tree into the bytes of a binary property list. The objects are counted first,
 * because a collection's references need a fixed width before any is written. Then the tree is
 * walked depth first, encoding each value into its own string, and the strings are joined and
 * followed by the offset table and the trailer. Text that is not UTF-8 raises an internal
 * exception that gathers keys and positions while it climbs, and the caller receives it as
 * std::invalid_argument.
 */
#include "Platform/Coding/Utf8.h"
#include "Platform/Defaults/BinaryPlist.h"
#include "Platform/Defaults/Overloaded.h"
#include "Platform/Defaults/ReferenceDate.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <vector>

namespace vell::bplist {

namespace {

// A value the format cannot carry, with the keys that lead to it gathered on the way out.
struct Unstorable {
    std::string reason;
    std::vector<std::string> path;  // innermost first
};

// Escapes byte by byte so that the message stays plain ASCII: a quote inside a key shows as \x22,
// and a two-byte character as two escapes.
std::string printable(std::string_view key) {
    std::string text = "\"";
    for (const char character : key) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte >= 0x7f || character == '"' || character == '\\') {
            constexpr std::string_view kDigits = "0123456789abcdef";
            text += "\\x";
            text += kDigits[byte >> 4];
            text += kDigits[byte & 0xf];
        } else {
            text += character;
        }
    }
    return text + "\"";
}

// The smallest of 1, 2, 4 or 8 bytes that holds the value: 255 takes 1, 256 takes 2 and 65536
// takes 4. Stopping at 8 also avoids a shift by 64 bits, which is undefined.
std::size_t widthFor(std::uint64_t largest) {
    std::size_t width = 1;
    while (width < 8 && largest >> (8 * width) != 0) width *= 2;
    return width;
}

void appendBigEndian(std::string& bytes, std::uint64_t value, std::size_t width) {
    for (std::size_t index = width; index-- > 0;) bytes += static_cast<char>(value >> (8 * index));
}

// Must agree with what ObjectWriter::add lays out: one object per value and one more per key, with
// nothing shared. A dictionary with one key that holds an array of two numbers counts 1 + 1 + 3 =
// 5.
std::size_t objectCount(const PlistValue& value) {
    if (const auto* array = value.getIf<PlistArray>()) {
        std::size_t count = 1;
        for (const PlistValue& item : *array) count += objectCount(item);
        return count;
    }
    if (const auto* dictionary = value.getIf<PlistDictionary>()) {
        std::size_t count = 1;
        for (const auto& [key, item] : *dictionary) count += 1 + objectCount(item);
        return count;
    }
    return 1;
}

// Lays the objects out in the order they are added; a collection's own object comes before its members'.
class ObjectWriter {
public:
    // The count is one more than the highest index, so the width suits every reference.
    explicit ObjectWriter(std::size_t count) : referenceWidth_(widthFor(count)) {}

    std::size_t add(const PlistValue& value) {
        const std::size_t index = objects_.size();
        // Takes the slot before encoding, since members add their own objects meanwhile. In the
        // example of five, the dictionary is object 0, its key 1, the array 2 and the numbers 3
        // and 4.
        objects_.emplace_back();
        std::string bytes = std::visit(Overloaded{
                                           [](bool flag) { return std::string(1, char(flag ? kTrue : kFalse)); },
                                           [](std::int64_t integer) { return signedInteger(integer); },
                                           [](std::uint64_t integer) { return upperHalfInteger(integer); },
                                           [](double real) { return realObject(real); },
                                           [](const std::string& text) { return textObject(text); },
                                           [](const PlistData& data) { return dataObject(data); },
                                           [](PlistDate date) { return dateObject(date); },
                                           [this](const PlistArray& array) { return arrayObject(array); },
                                           [this](const PlistDictionary& entries) { return dictionaryObject(entries); },
                                       },
                                       value.storage);
        // Goes through the index because nested calls may have moved the vector's storage; a
        // reference taken earlier could dangle.
        objects_[index] = std::move(bytes);
        return index;
    }

    std::string file(std::size_t root) const {
        std::string bytes(kHeader);
        std::vector<std::uint64_t> offsets;
        offsets.reserve(objects_.size());
        for (const std::string& object : objects_) {
            // Offsets count from the start of the file, header included, so the first is 8.
            offsets.push_back(bytes.size());
            bytes += object;
        }
        const std::uint64_t tableOffset = bytes.size();
        // The table starts after the last object, so a width that holds its position holds the
        // offsets too.
        const std::size_t offsetWidth = widthFor(tableOffset);
        for (const std::uint64_t offset : offsets) appendBigEndian(bytes, offset, offsetWidth);
        // The trailer's 32 bytes: six zeros, two widths and three eight-byte numbers, in the order
        // readTrailer expects.
        bytes.append(6, '\0');
        bytes += static_cast<char>(offsetWidth);
        bytes += static_cast<char>(referenceWidth_);
        appendBigEndian(bytes, objects_.size(), 8);
        appendBigEndian(bytes, root, 8);
        appendBigEndian(bytes, tableOffset, 8);
        return bytes;
    }

private:
    // A non-negative integer in the fewest of 1, 2, 4 or 8 bytes; 8 bytes are read as signed.
    static std::string unsignedInteger(std::uint64_t value) {
        const std::size_t width = widthFor(value);
        // For a power of two, the count of trailing zero bits is its exponent, which the marker's
        // low bits hold. 300 becomes 11 01 2c.
        std::string bytes(1, static_cast<char>(kInteger | std::countr_zero(width)));
        appendBigEndian(bytes, value, width);
        return bytes;
    }

    static std::string signedInteger(std::int64_t value) {
        // Negative numbers take eight bytes even when small, because shorter integers are read as
        // unsigned; -1 is 13 and eight ff bytes.
        if (value >= 0) return unsignedInteger(static_cast<std::uint64_t>(value));
        std::string bytes(1, static_cast<char>(kInteger | 3));
        appendBigEndian(bytes, static_cast<std::uint64_t>(value), 8);
        return bytes;
    }

    // 2^63 and above take a 16-byte integer, as the system's own writer stores them.
    static std::string upperHalfInteger(std::uint64_t value) {
        std::string bytes(1, static_cast<char>(kInteger | 4));
        // A zero high half keeps the signed 128-bit number positive, and the reader then returns
        // the low half as it is.
        appendBigEndian(bytes, 0, 8);
        appendBigEndian(bytes, value, 8);
        return bytes;
    }

    static std::string realObject(double real) {
        std::string bytes(1, static_cast<char>(kReal | 3));
        appendBigEndian(bytes, std::bit_cast<std::uint64_t>(real), 8);
        return bytes;
    }

    static std::string dateObject(PlistDate date) {
        // The count is in microseconds and the format wants seconds; the reader multiplies again
        // and rounds to a whole microsecond.
        const double seconds = static_cast<double>((date - kReferenceDate).count()) / 1e6;
        std::string bytes(1, static_cast<char>(kDate));
        appendBigEndian(bytes, std::bit_cast<std::uint64_t>(seconds), 8);
        return bytes;
    }

    static std::string marker(std::uint8_t kind, std::size_t length) {
        // A low half of 15 announces a separate length, so 14 is the longest that fits in the
        // marker. Data of 20 bytes begins 4f 10 14.
        if (length < 15) return std::string(1, static_cast<char>(kind | length));
        return static_cast<char>(kind | 0x0f) + unsignedInteger(length);
    }

    static std::string dataObject(const PlistData& data) {
        return marker(kData, data.size()) + std::string(data.begin(), data.end());
    }

    static std::string textObject(const std::string& text) {
        // Empty text passes this test as well and is stored as an ASCII string of length 0.
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return marker(kAsciiString, text.size()) + text;
        }
        const auto units = utf16FromUtf8(text);
        if (!units) throw Unstorable{"text that is not UTF-8: " + printable(text), {}};
        // The length is in UTF-16 units, not bytes or characters; a character beyond U+FFFF counts
        // as two.
        std::string bytes = marker(kUtf16String, units->size());
        for (const char16_t unit : *units) appendBigEndian(bytes, unit, 2);
        return bytes;
    }

    std::string references(const std::vector<std::size_t>& indices) const {
        std::string bytes;
        for (const std::size_t index : indices) appendBigEndian(bytes, index, referenceWidth_);
        return bytes;
    }

    std::string arrayObject(const PlistArray& array) {
        std::vector<std::size_t> items;
        for (std::size_t index = 0; index < array.size(); ++index) {
            try {
                items.push_back(add(array[index]));
            } catch (Unstorable& failure) {
                // Caught by reference, so the bare throw passes on the same object with this step
                // added to its path.
                failure.path.push_back("[" + std::to_string(index) + "]");
                throw;
            }
        }
        return marker(kArray, array.size()) + references(items);
    }

    std::string dictionaryObject(const PlistDictionary& entries) {
        std::vector<std::size_t> keys;
        std::vector<std::size_t> values;
        for (const auto& [key, item] : entries) {
            // Checked before the try block, so that the key is in the path once and the reason
            // speaks of a key rather than a text.
            if (!isValidUtf8(key)) throw Unstorable{"a key that is not UTF-8", {printable(key)}};
            try {
                keys.push_back(add(key));
                values.push_back(add(item));
            } catch (Unstorable& failure) {
                failure.path.push_back(printable(key));
                throw;
            }
        }
        // The marker holds the number of entries, though twice as many references follow, keys
        // first and then values in the same order.
        return marker(kDictionary, entries.size()) + references(keys) + references(values);
    }

    std::size_t referenceWidth_;
    std::vector<std::string> objects_;
};

std::string describe(const Unstorable& failure) {
    std::string where;
    // The innermost step comes first: a bad text at position 2 of the array under "sizes" reads as
    // cannot store [2] in "sizes", then the reason. The path is empty when the root itself is the
    // bad text.
    for (const std::string& key : failure.path) where += (where.empty() ? "" : " in ") + key;
    return "cannot store " + (where.empty() ? std::string("the value") : where) + ": " + failure.reason;
}

}  // namespace

std::string write(const PlistValue& root) {
    ObjectWriter writer(objectCount(root));
    try {
        // The argument is evaluated before file() runs, so all objects are in place when their
        // offsets are taken.
        return writer.file(writer.add(root));
    } catch (const Unstorable& failure) {
        throw std::invalid_argument(describe(failure));
    }
}

}  // namespace vell::bplist
