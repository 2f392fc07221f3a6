#include "Platform/Defaults/PlistCoding.h"

#include "Platform/Defaults/Overloaded.h"
#include "Platform/Defaults/ReferenceDate.h"

#include <plist/plist.h>

#include <bit>
#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

namespace vell {

namespace {

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

plist_t makeNode(const PlistValue& value);

plist_t makeDateNode(PlistDate date) {
    const auto sinceReference =
        std::chrono::floor<std::chrono::microseconds>(date - kReferenceDate);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceReference);
    if (seconds.count() < std::numeric_limits<std::int32_t>::min() ||
        seconds.count() > std::numeric_limits<std::int32_t>::max()) {
        throw std::out_of_range("date outside the range a property-list file can hold here");
    }
    const auto microseconds = sinceReference - seconds;
    return plist_new_date(static_cast<std::int32_t>(seconds.count()), static_cast<std::int32_t>(microseconds.count()));
}

// Collections are owned until complete, so a date that cannot be encoded leaks nothing.
plist_t makeArrayNode(const PlistArray& array) {
    Node node(plist_new_array());
    for (const PlistValue& item : array) {
        plist_array_append_item(node.get(), makeNode(item));
    }
    return node.release();
}

plist_t makeDictionaryNode(const PlistDictionary& dictionary) {
    Node node(plist_new_dict());
    for (const auto& [key, item] : dictionary) {
        plist_dict_set_item(node.get(), key.c_str(), makeNode(item));
    }
    return node.release();
}

plist_t makeNode(const PlistValue& value) {
    return std::visit(
        Overloaded{
            [](bool flag) { return plist_new_bool(flag ? 1 : 0); },
            [](std::int64_t integer) { return plist_new_uint(static_cast<std::uint64_t>(integer)); },
            [](double real) { return plist_new_real(real); },
            [](const std::string& string) { return plist_new_string(string.c_str()); },
            [](const PlistData& data) {
                return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
            },
            [](PlistDate date) { return makeDateNode(date); },
            [](const PlistArray& array) { return makeArrayNode(array); },
            [](const PlistDictionary& dictionary) { return makeDictionaryNode(dictionary); },
        },
        value.storage);
}

std::optional<PlistValue> valueOf(plist_t node);

std::string binaryBytes(plist_t node) {
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    const std::unique_ptr<char, MallocDeleter> owner(bytes);
    if (bytes == nullptr) {
        throw std::runtime_error("libplist could not encode a property list");
    }
    return std::string(bytes, length);
}

// libplist keeps a date as a double but hands it out truncated to whole microseconds, which loses one
// microsecond about half the time, so a domain rewritten again and again would drift. The date's own binary
// form carries the double itself: "bplist00", then the single object, a date marker and eight big-endian bytes.
std::optional<PlistValue> dateOf(plist_t node) {
    constexpr std::size_t kObjectOffset = 8;
    constexpr unsigned char kDateMarker = 0x33;
    const std::string bytes = binaryBytes(node);
    if (bytes.size() < kObjectOffset + 9 || static_cast<unsigned char>(bytes[kObjectOffset]) != kDateMarker) {
        return std::nullopt;
    }
    std::uint64_t bits = 0;
    for (std::size_t index = kObjectOffset + 1; index < kObjectOffset + 9; ++index) {
        bits = (bits << 8) | static_cast<unsigned char>(bytes[index]);
    }
    const std::chrono::duration<double> sinceReference(std::bit_cast<double>(bits));
    return PlistValue(kReferenceDate + std::chrono::round<std::chrono::microseconds>(sinceReference));
}

std::optional<PlistValue> arrayOf(plist_t node) {
    PlistArray array;
    const std::uint32_t count = plist_array_get_size(node);
    array.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) {
        auto item = valueOf(plist_array_get_item(node, index));
        if (!item) {
            return std::nullopt;
        }
        array.push_back(std::move(*item));
    }
    return array;
}

std::optional<PlistValue> dictionaryOf(plist_t node) {
    PlistDictionary dictionary;
    plist_dict_iter iterator = nullptr;
    plist_dict_new_iter(node, &iterator);
    const std::unique_ptr<void, MallocDeleter> iteratorOwner(iterator);
    for (;;) {
        char* rawKey = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &rawKey, &item);
        const std::unique_ptr<char, MallocDeleter> key(rawKey);
        if (item == nullptr) {
            return dictionary;
        }
        auto value = valueOf(item);
        if (!value) {
            return std::nullopt;
        }
        dictionary.insert_or_assign(key.get(), std::move(*value));
    }
}

std::optional<PlistValue> valueOf(plist_t node) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return PlistValue(flag != 0);
        }
        case PLIST_UINT: {
            std::uint64_t integer = 0;
            plist_get_uint_val(node, &integer);
            return PlistValue(static_cast<std::int64_t>(integer));
        }
        case PLIST_REAL: {
            double real = 0;
            plist_get_real_val(node, &real);
            return PlistValue(real);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* characters = plist_get_string_ptr(node, &length);
            return PlistValue(std::string(characters, length));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
            return PlistValue(PlistData(bytes, bytes + length));
        }
        case PLIST_DATE: return dateOf(node);
        case PLIST_ARRAY: return arrayOf(node);
        case PLIST_DICT: return dictionaryOf(node);
        default: return std::nullopt;
    }
}

}  // namespace

std::string encodeBinaryPlist(const PlistValue& value) {
    const Node root(makeNode(value));
    return binaryBytes(root.get());
}

std::optional<PlistValue> decodePlist(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    const Node owner(root);
    if (root == nullptr) {
        return std::nullopt;
    }
    return valueOf(root);
}

}  // namespace vell
