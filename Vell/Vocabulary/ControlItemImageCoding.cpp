/*
 * Converts a set of control item pictures to JSON bytes and back. Both directions use the same
 * text tables, in which a text's position is the number of its case. Decoding works from the outer
 * object inwards and passes a dotted path along, so that an error names the spot, such as
 * "ZelIcon.hidden.symbol". The first problem throws, so a caller gets a whole set or none. Errors
 * of the JSON library in parsing and writing are turned into the settings' own error types.
 */
#include "Vell/Vocabulary/ControlItemImageCoding.h"

#include "Platform/Coding/Base64.h"
#include "Platform/Coding/Json.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <array>
#include <utility>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;
using Name = ControlItemImageSet::Name;
using BuiltinName = ControlItemImage::ImageBuiltinName;

// Positions are cast to and from the enumeration, so the order here must match its declaration; a
// swap would give stored names another meaning without any error. The texts themselves are stored,
// so changing one makes data written with it unreadable.
constexpr std::array<std::string_view, 9> kNameRawValues = {
    "Arrow", "Chevron", "Chevron (Down)", "Door", "Dot", "Ellipsis", "Zel Cube", "Sunglasses", "Custom"};
constexpr std::array<std::string_view, 2> kBuiltinRawValues = {"chevronLarge", "chevronSmall"};
// In the order of the variant's alternatives, because encoding indexes this table with the
// variant's index and the numbers in decodeImage's switch are positions here.
constexpr std::array<std::string_view, 4> kImageKinds = {"builtin", "symbol", "catalog", "data"};

// The match is exact, including letter case: "Door" is found and "door" is not. The cast is sound
// only while the table lists the cases from zero without gaps.
template <class Enum, std::size_t Count>
std::optional<Enum> caseWithRawValue(const std::array<std::string_view, Count>& rawValues, std::string_view text) {
    for (std::size_t index = 0; index < Count; ++index) {
        if (rawValues[index] == text) return static_cast<Enum>(index);
    }
    return std::nullopt;
}

Json encodeImage(const ControlItemImage& image) {
    const std::size_t kind = image.value.index();
    Json payload = std::visit(
        [](const auto& value) -> Json {
            using Value = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Value, BuiltinName>) {
                return {{std::string(kBuiltinRawValues[static_cast<std::size_t>(value)]), Json::object()}};
            } else if constexpr (std::is_same_v<Value, ControlItemImage::Data>) {
                return base64Encoded(value.bytes);
            } else {
                return value.name;
            }
        },
        image.value);
    // A list of pairs that start with a text becomes a JSON object, so the catalog image "DotFill"
    // gives {"catalog": {"_0": "DotFill"}}.
    return {{std::string(kImageKinds[kind]), {{"_0", std::move(payload)}}}};
}

// The result refers into the given object, which must outlive its use. A key holding null counts
// as present and is left to the caller's own type check.
const Json& member(const Json& object, std::string_view key, std::string_view path) {
    if (!object.is_object()) throw SettingsDecodingError(std::string(path) + ": expected an object");
    const auto found = object.find(key);
    if (found == object.end()) throw SettingsDecodingError(std::string(path) + ": no value for key \"" + std::string(key) + "\"");
    return *found;
}

std::string textMember(const Json& object, std::string_view key, std::string_view path) {
    const Json& value = member(object, key, path);
    // Checked first so that a wrong type is reported as a decoding error with its path, not as an
    // exception of the JSON library.
    if (!value.is_string()) throw SettingsDecodingError(std::string(path) + "." + std::string(key) + ": expected text");
    return value.get<std::string>();
}

// As the platform's decoder reads an enumeration: of the object's keys, only those naming a case count, and
// exactly one must.
template <std::size_t Count>
std::size_t onlyCase(const Json& object, const std::array<std::string_view, Count>& cases, const std::string& path) {
    if (!object.is_object()) throw SettingsDecodingError(path + ": expected an object");
    std::optional<std::size_t> found;
    std::size_t count = 0;
    for (std::size_t index = 0; index < Count; ++index) {
        if (!object.contains(cases[index])) continue;
        found = index;
        ++count;
    }
    // An object with "symbol" and an unknown key passes, as the unknown one is not counted; an
    // empty object counts 0 and one with both "symbol" and "data" counts 2, and both throw. A
    // count of one means an index was found, so reading it below is sound.
    if (count != 1) throw SettingsDecodingError(path + ": Invalid number of keys found, expected one.");
    return *found;
}

// The name of a built-in image: its case as an object of one key, or, as the name was stored at first, its raw text.
BuiltinName decodeBuiltinName(const Json& name, const std::string& path) {
    // Anything but text goes to the object form, which turns away numbers, lists and null itself.
    // Both "chevronSmall" and {"chevronSmall": {}} give index 1; what the key holds is not looked
    // at.
    if (!name.is_string()) return static_cast<BuiltinName>(onlyCase(name, kBuiltinRawValues, path));
    const auto text = name.get<std::string>();
    if (const auto builtin = caseWithRawValue<BuiltinName>(kBuiltinRawValues, text)) return *builtin;
    throw SettingsDecodingError(path + ": no built-in image named \"" + text + "\"");
}

ControlItemImage decodeImage(const Json& object, const std::string& path) {
    const std::size_t kind = onlyCase(object, kImageKinds, path);
    const std::string kindPath = path + "." + std::string(kImageKinds[kind]);
    const Json& kindObject = object.at(kImageKinds[kind]);
    // Handled before the payload is read as text, because a built-in's payload may be an object,
    // which textMember would refuse.
    if (kind == 0) return ControlItemImage::builtin(decodeBuiltinName(member(kindObject, "_0", kindPath), kindPath + "._0"));
    const std::string payload = textMember(kindObject, "_0", kindPath);
    switch (kind) {
    case 1:
        return ControlItemImage::symbol(payload);
    case 2:
        return ControlItemImage::catalog(payload);
    // Only kind 3, image data, arrives here: onlyCase returns a position within the table, and 0
    // was dealt with above.
    default:
        if (auto bytes = base64Decoded(payload)) return ControlItemImage::data(std::move(*bytes));
        throw SettingsDecodingError(kindPath + "._0: not valid Base64");
    }
}

}  // namespace

std::string_view rawValue(Name name) { return kNameRawValues[static_cast<std::size_t>(name)]; }

std::optional<Name> controlItemImageSetName(std::string_view text) {
    return caseWithRawValue<Name>(kNameRawValues, text);
}

PlistData encodeControlItemImageSet(const ControlItemImageSet& set) {
    // The ordered JSON type writes the keys in the order given here, so equal sets encode to the
    // same bytes.
    const Json json = {{"name", std::string(rawValue(set.name))},
                       {"hidden", encodeImage(set.hidden)},
                       {"visible", encodeImage(set.visible)}};
    // Text that is not UTF-8 is accepted while the object is built and fails only when it is
    // written out.
    try {
        const std::string encoded = json.dump();
        return PlistData(encoded.begin(), encoded.end());
    } catch (const Json::exception& error) {
        throw SettingsEncodingError(error.what());
    }
}

ControlItemImageSet decodeControlItemImageSet(const PlistData& data) {
    Json json;
    try {
        json = Json::parse(data.begin(), data.end());
    } catch (const Json::exception& error) {
        throw SettingsDecodingError(std::string("not JSON: ") + error.what());
    }
    // Valid JSON that is not an object, such as a bare number, passes the parse and is refused
    // here.
    const std::string name = textMember(json, "name", "ZelIcon");
    const auto decodedName = controlItemImageSetName(name);
    if (!decodedName) throw SettingsDecodingError("ZelIcon.name: no image set named \"" + name + "\"");
    // Braced values are evaluated from left to right, so when both images are unreadable the error
    // names the hidden one.
    return {*decodedName, decodeImage(member(json, "hidden", "ZelIcon"), "ZelIcon.hidden"),
            decodeImage(member(json, "visible", "ZelIcon"), "ZelIcon.visible")};
}

}  // namespace vell
