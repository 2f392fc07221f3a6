#include "Platform/Defaults/PlistCoding.h"

#include "Platform/Defaults/BinaryPlist.h"
#include "Platform/Defaults/XmlPlistNesting.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <memory>

namespace vell {

namespace {

struct NodeDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};

struct MallocDeleter {
    void operator()(void* memory) const { std::free(memory); }
};

// An XML integer as libplist reads it: decimal, or hexadecimal after "0x", with an optional sign. False only for
// one such number beyond -2^63 to 2^64 - 1.
bool fitsSixtyFourBits(std::string_view text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error == std::errc::result_out_of_range) return false;
    if (error != std::errc() || end != text.data() + text.size()) return true;
    return !negative || magnitude <= std::uint64_t{1} << 63;
}

// libplist takes an XML integer beyond 64 bits as the nearest one it can hold; such a file is refused instead.
bool holdsIntegerBeyondSixtyFourBits(std::string_view xml) {
    constexpr std::string_view kOpen = "<integer>";
    constexpr std::string_view kSpace = " \t\r\n";
    for (auto start = xml.find(kOpen); start != std::string_view::npos; start = xml.find(kOpen, start + 1)) {
        std::string_view text = xml.substr(start + kOpen.size());
        text = text.substr(0, text.find('<'));
        text.remove_prefix(std::min(text.find_first_not_of(kSpace), text.size()));
        text = text.substr(0, text.find_last_not_of(kSpace) + 1);
        if (!fitsSixtyFourBits(text)) return true;
    }
    return false;
}

// XML comes through libplist, which hands it back in binary form: one reader then takes every value out.
std::optional<std::string> binaryFromXml(std::string_view xml) {
    if (xml.size() > std::numeric_limits<std::uint32_t>::max() || holdsIntegerBeyondSixtyFourBits(xml)) {
        return std::nullopt;
    }
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &root);
    const std::unique_ptr<void, NodeDeleter> node(root);
    if (root == nullptr) return std::nullopt;
    char* bytes = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    const std::unique_ptr<char, MallocDeleter> owner(bytes);
    if (bytes == nullptr) return std::nullopt;
    return std::string(bytes, length);
}

// The XML element depth of a value as deep as the binary reader goes: the <plist> and root elements come first.
constexpr std::size_t kMaximumXmlDepth = bplist::kMaximumDepth + 2;

std::variant<DecodedDomain, DomainDecodingError> domainFrom(std::optional<bplist::DomainRead> read,
                                                            std::vector<std::string> keysCut) {
    if (!read) return DomainDecodingError::notADomain;
    keysCut.insert(keysCut.end(), read->keysTooDeep.begin(), read->keysTooDeep.end());
    return DecodedDomain{std::move(read->values), std::move(keysCut)};
}

}  // namespace

std::string encodeBinaryPlist(const PlistValue& value) { return bplist::write(value); }

std::optional<PlistValue> decodePlist(std::string_view bytes) {
    if (bytes.starts_with(bplist::kHeader)) return bplist::read(bytes);
    if (!xmlplist::scanNesting(bytes, kMaximumXmlDepth).withinBound()) return std::nullopt;
    const auto binary = binaryFromXml(bytes);
    if (!binary) return std::nullopt;
    return bplist::read(*binary);
}

std::variant<DecodedDomain, DomainDecodingError> decodeDomain(std::string_view bytes) {
    if (bytes.starts_with(bplist::kHeader)) return domainFrom(bplist::readDomain(bytes), {});
    xmlplist::Nesting nesting = xmlplist::scanNesting(bytes, kMaximumXmlDepth);
    if (nesting.tooDeepElsewhere) return DomainDecodingError::nestsTooDeep;
    std::vector<std::string> keysCut;
    for (xmlplist::EntrySpan& entry : nesting.tooDeepEntries) keysCut.push_back(std::move(entry.key));
    const std::string pruned = keysCut.empty() ? std::string() : xmlplist::withoutEntries(bytes, nesting.tooDeepEntries);
    const auto binary = binaryFromXml(keysCut.empty() ? bytes : std::string_view(pruned));
    if (!binary) return DomainDecodingError::notADomain;
    return domainFrom(bplist::readDomain(*binary), std::move(keysCut));
}

}  // namespace vell
