/*
 * Turns appearance records into ordered JSON and back, and whole documents into bytes and back. On
 * the way out, an AppearanceWriter collects members in call order and nested records are encoded
 * first, then added as values. On the way in, an AppearanceMembers checks that the record is an
 * object, then hands each member to a decoder together with its path, or falls back to the
 * built-in default. The path grows by one key at each level, so an error deep in a nested record
 * still says where it arose. The Data functions at the end only add the step between JSON and
 * bytes.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/Vocabulary/ZelColorCoding.h"
#include "Vell/Vocabulary/ZelGradientCoding.h"

#include <cstdint>
#include <utility>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// An enumeration read from its raw integer, refused outside 0 to `last` with `invalid` and the number.
template <class Kind>
Kind appearanceKind(const Json& value, const std::string& path, Kind last, const std::string& invalid) {
    // A number with a fraction part is refused even when it is whole: 1 passes, while 1.0 is held
    // as floating point and fails, as do true and "1".
    if (!value.is_number_integer()) throw SettingsDecodingError(atCodingPath(path, "type mismatch: expected an integer"));
    const auto highest = static_cast<std::uint64_t>(last);
    // The parser keeps non-negative integers as unsigned and negative ones as signed, so each is
    // read in its own 64-bit type. The comparison comes before any narrowing: 4294967297 is
    // refused here, whereas cut to 32 bits it would pass for 1.
    const bool inRange = value.is_number_unsigned() ? value.get<std::uint64_t>() <= highest
                                                    : value.get<std::int64_t>() >= 0 &&
                                                          static_cast<std::uint64_t>(value.get<std::int64_t>()) <= highest;
    if (!inRange) throw SettingsDecodingError(atCodingPath(path, invalid + value.dump()));
    // The value now lies between 0 and `last`, so it fits an int and the cast gives a declared
    // enumerator, provided the enumeration numbers its cases from 0 without gaps.
    return static_cast<Kind>(value.get<int>());
}

// Ends in a space because appearanceKind appends the number directly: "Cannot initialize
// MenuBarEndCap from invalid Int value 2".
std::string plainKindRefusal(const std::string& typeName) {
    return "Cannot initialize " + typeName + " from invalid Int value ";
}

// `last` must be the enumerator with the highest raw value. With notch = 3, the integers 0 to 3
// are read and 4 is refused; a case added after notch would be refused too until it is named here.
MenuBarShapeKind decodeShapeKind(const Json& value, const std::string& path) {
    return appearanceKind(value, path, MenuBarShapeKind::notch, "Invalid MenuBarShapeKind: ");
}

MenuBarTintKind decodeTintKind(const Json& value, const std::string& path) {
    return appearanceKind(value, path, MenuBarTintKind::adaptiveGradient, "Invalid MenuBarTintKind: ");
}

// The bound belongs to this enumeration alone: 5 is refused here although it is a valid tint kind.
MenuBarBackgroundKind decodeBackgroundKind(const Json& value, const std::string& path) {
    return appearanceKind(value, path, MenuBarBackgroundKind::adaptive, plainKindRefusal("MenuBarBackgroundKind"));
}

// Reads both the background's and the tint's glass style; the path passed in tells the two apart
// in a message.
MenuBarGlassStyle decodeGlassStyle(const Json& value, const std::string& path) {
    return appearanceKind(value, path, MenuBarGlassStyle::clear, plainKindRefusal("MenuBarGlassStyle"));
}

MenuBarEndCap decodeEndCap(const Json& value, const std::string& path) {
    return appearanceKind(value, path, MenuBarEndCap::round, plainKindRefusal("MenuBarEndCap"));
}

// The members of one stored record, read by name.
class AppearanceMembers {
public:
    // Only a reference to `object` is kept, so the JSON must outlive this reader. The messages use
    // path_, since the parameter has already been moved from.
    AppearanceMembers(const Json& object, std::string path, const char* what) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) {
            throw SettingsDecodingError(atCodingPath(path_, std::string("type mismatch: a ") + what + " is not a JSON object"));
        }
    }

    // With path_ "staticConfiguration" and key "tintKind" this gives
    // "staticConfiguration.tintKind".
    std::string pathOf(const std::string& key) const { return codingPathOf(path_, key); }

    // The member, or none when it is absent or null.
    const Json* present(const std::string& key) const {
        // The pointer leads into object_, so nothing is copied. Treating null as absent here, in
        // the one lookup that the other readers go through, keeps null from reaching their type
        // checks.
        const auto found = object_.find(key);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }

    // The member that must be there (a shape info's).
    const Json& required(const std::string& key) const {
        const Json* value = present(key);
        // The message carries the path of the record, not of the member, and names the missing key
        // after it. A null member counts as missing as well.
        if (!value) throw SettingsDecodingError(atCodingPath(path_, "key not found: " + key));
        return *value;
    }

    bool boolean(const std::string& key, bool fallback) const {
        const Json* value = present(key);
        if (!value) return fallback;
        // Numbers do not stand in for flags: 0 and 1 are refused rather than read as false and
        // true.
        if (!value->is_boolean()) throw SettingsDecodingError(atCodingPath(pathOf(key), "type mismatch: expected a boolean"));
        return value->get<bool>();
    }

    double number(const std::string& key, double fallback) const {
        const Json* value = present(key);
        if (!value) return fallback;
        // Integers and floating-point numbers both pass, so 2 reads as 2.0. Only the type is
        // checked; a margin of -3 comes back as -3.
        if (!value->is_number()) throw SettingsDecodingError(atCodingPath(pathOf(key), "type mismatch: expected a number"));
        return value->get<double>();
    }

    // The member read by `decode` (a Json and its path to a value), or `fallback` when it is absent or null.
    template <class Value, class Decode>
    Value read(const std::string& key, const Value& fallback, Decode decode) const {
        // `decode` runs only for a member that is present, so decoders need no case for null.
        // Whatever it throws passes through, so a bad member is never replaced by the fallback.
        const Json* value = present(key);
        return value ? Value(decode(*value, pathOf(key))) : fallback;
    }

    // The stored form is that of a ZelColor, of which only the cgColor is kept;
    // AppearanceWriter::color wraps it again when writing.
    CGColor color(const std::string& key, const CGColor& fallback) const {
        return read(key, fallback, [](const Json& value, const std::string& path) { return decodeZelColor(value, path).cgColor; });
    }

    ZelGradient gradient(const std::string& key, const ZelGradient& fallback) const {
        return read(key, fallback, [](const Json& value, const std::string& path) { return decodeZelGradient(value, path); });
    }

private:
    const Json& object_;
    std::string path_;
};

// The record's members, written in order.
class AppearanceWriter {
public:
    explicit AppearanceWriter(std::string path) : path_(std::move(path)) {}

    // A new key goes to the end of an ordered_json, so the order of calls is the order of members
    // in the stored text. Adding a key a second time replaces its value in place.
    AppearanceWriter& add(const char* key, Json value) {
        object_[key] = std::move(value);
        return *this;
    }
    AppearanceWriter& boolean(const char* key, bool value) { return add(key, value); }
    // encodableNumber is given only the value and cannot say which member it came from, so its
    // error is caught and thrown again with the member's path in front.
    AppearanceWriter& number(const char* key, double value) {
        try {
            return add(key, encodableNumber(value));
        } catch (const SettingsEncodingError& error) {
            throw SettingsEncodingError(atCodingPath(pathOf(key), error.what()));
        }
    }
    template <class Kind>
    AppearanceWriter& kind(const char* key, Kind value) {
        // Stores the enumerator's number, such as 3 for MenuBarTintKind::glass, which
        // appearanceKind reads back. Renumbering an enumeration would therefore change the meaning
        // of settings already stored.
        return add(key, static_cast<int>(value));
    }
    AppearanceWriter& color(const char* key, const CGColor& value) {
        return add(key, encodeZelColor(ZelColor{value}, pathOf(key)));
    }
    AppearanceWriter& gradient(const char* key, const ZelGradient& value) {
        return add(key, encodeZelGradient(value, pathOf(key)));
    }

    std::string pathOf(const char* key) const { return codingPathOf(path_, key); }
    // Moves the object out, so this must be the last call on a writer. It returns by value, which
    // lets a chain begin with a temporary writer: nothing refers to that writer once the statement
    // ends.
    Json take() { return std::move(object_); }

private:
    std::string path_;
    // Starts as an object rather than null, so that a record without members would still be
    // written as {}.
    Json object_ = Json::object();
};

Json encodeFullShapeInfo(const MenuBarFullShapeInfo& info) {
    // The empty path is enough because an end cap is written as a plain integer, a step that
    // raises no error needing a path.
    return AppearanceWriter({}).kind("leadingEndCap", info.leadingEndCap).kind("trailingEndCap", info.trailingEndCap).take();
}

// Unlike the larger records, this one has no default for a single member: {"leadingEndCap": 1}
// fails with "key not found: trailingEndCap". Defaults apply only when the caller finds the whole
// shape info absent.
MenuBarFullShapeInfo decodeFullShapeInfo(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path, "shape info");
    return {.leadingEndCap = decodeEndCap(members.required("leadingEndCap"), members.pathOf("leadingEndCap")),
            .trailingEndCap = decodeEndCap(members.required("trailingEndCap"), members.pathOf("trailingEndCap"))};
}

// The split and the notch shape infos: two full ones each.
template <class Info>
Json encodePairedShapeInfo(const Info& info) {
    return AppearanceWriter({}).add("leading", encodeFullShapeInfo(info.leading)).add("trailing", encodeFullShapeInfo(info.trailing)).take();
}

// Info appears in no parameter, so callers must name it, as in
// decodePairedShapeInfo<MenuBarSplitShapeInfo>. The type needs members called leading and
// trailing, declared in that order.
template <class Info>
Info decodePairedShapeInfo(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path, "shape info");
    return {.leading = decodeFullShapeInfo(members.required("leading"), members.pathOf("leading")),
            .trailing = decodeFullShapeInfo(members.required("trailing"), members.pathOf("trailing"))};
}

PlistData appearanceDataOf(const Json& object) {
    // Without an indent argument, dump writes compact text on a single line.
    const std::string text = object.dump();
    return PlistData(text.begin(), text.end());
}

Json appearanceObjectOf(const PlistData& data) {
    // The last argument turns the parser's exceptions off. Malformed or empty data then gives a
    // discarded value, which the next line reports as a SettingsDecodingError like other read
    // failures.
    Json object = Json::parse(data.begin(), data.end(), nullptr, false);
    if (object.is_discarded()) throw SettingsDecodingError("the data is not valid JSON");
    // Catches text that is valid JSON but no record, such as [], 3 or null.
    if (!object.is_object()) throw SettingsDecodingError("the data is not a JSON object");
    return object;
}

}  // namespace

Json encodeMenuBarAppearancePartialConfiguration(const MenuBarAppearancePartialConfiguration& configuration,
                                                 const std::string& path) {
    // "hasBorder" is derived, not a field: with the menu-bar border on and the other off it is
    // written as true. Reading the record back still gives one on and one off, because both flags
    // are stored and take precedence over it.
    return AppearanceWriter(path)
        .boolean("hasShadow", configuration.hasShadow)
        .boolean("hasBorder", configuration.borderOnMenuBar || configuration.borderOnVellBar)
        .boolean("borderOnMenuBar", configuration.borderOnMenuBar)
        .boolean("borderOnVellBar", configuration.borderOnVellBar)
        .color("borderColor", configuration.borderColor)
        .number("borderWidth", configuration.borderWidth)
        .kind("tintKind", configuration.tintKind)
        .color("tintColor", configuration.tintColor)
        .gradient("tintGradient", configuration.tintGradient)
        .number("tintOpacity", configuration.tintOpacity)
        .kind("backgroundKind", configuration.backgroundKind)
        .color("backgroundColor", configuration.backgroundColor)
        .gradient("backgroundGradient", configuration.backgroundGradient)
        .number("backgroundOpacity", configuration.backgroundOpacity)
        .boolean("backgroundHasShadow", configuration.backgroundHasShadow)
        .boolean("backgroundHasBorder", configuration.backgroundHasBorder)
        .color("backgroundBorderColor", configuration.backgroundBorderColor)
        .number("backgroundBorderWidth", configuration.backgroundBorderWidth)
        .kind("backgroundGlassStyle", configuration.backgroundGlassStyle)
        .kind("tintGlassStyle", configuration.tintGlassStyle)
        .take();
}

MenuBarAppearancePartialConfiguration decodeMenuBarAppearancePartialConfiguration(const Json& object,
                                                                                  const std::string& path) {
    // Built first, so a value that is no object is refused before any member is looked up.
    const AppearanceMembers members(object, path, "partial configuration");
    const auto& fallback = MenuBarAppearancePartialConfiguration::defaultConfiguration();
    // The single border flag of older writers stands in for either border that is not stored itself.
    const bool hasBorder = members.boolean("hasBorder", false);
    // The initializers run in the order written, so with several bad members the first in this
    // order is the one reported. For {"hasBorder": true, "borderOnVellBar": false} the menu-bar
    // border reads as on and the other as off. With none of the three stored both are off,
    // whatever the default configuration's border flags hold.
    return {
        .hasShadow = members.boolean("hasShadow", fallback.hasShadow),
        .borderOnMenuBar = members.boolean("borderOnMenuBar", hasBorder),
        .borderOnVellBar = members.boolean("borderOnVellBar", hasBorder),
        .borderColor = members.color("borderColor", fallback.borderColor),
        .borderWidth = members.number("borderWidth", fallback.borderWidth),
        .tintKind = members.read("tintKind", fallback.tintKind, decodeTintKind),
        .tintColor = members.color("tintColor", fallback.tintColor),
        .tintGradient = members.gradient("tintGradient", fallback.tintGradient),
        .tintOpacity = members.number("tintOpacity", fallback.tintOpacity),
        .backgroundKind = members.read("backgroundKind", fallback.backgroundKind, decodeBackgroundKind),
        .backgroundColor = members.color("backgroundColor", fallback.backgroundColor),
        .backgroundGradient = members.gradient("backgroundGradient", fallback.backgroundGradient),
        .backgroundOpacity = members.number("backgroundOpacity", fallback.backgroundOpacity),
        .backgroundHasShadow = members.boolean("backgroundHasShadow", fallback.backgroundHasShadow),
        .backgroundHasBorder = members.boolean("backgroundHasBorder", fallback.backgroundHasBorder),
        .backgroundBorderColor = members.color("backgroundBorderColor", fallback.backgroundBorderColor),
        .backgroundBorderWidth = members.number("backgroundBorderWidth", fallback.backgroundBorderWidth),
        .backgroundGlassStyle = members.read("backgroundGlassStyle", fallback.backgroundGlassStyle, decodeGlassStyle),
        .tintGlassStyle = members.read("tintGlassStyle", fallback.tintGlassStyle, decodeGlassStyle),
    };
}

// Here "hasBorder" is a field of its own, stored and read directly, not the combined flag that a
// partial configuration writes under the same name.
Json encodeVellBarAppearance(const VellBarAppearance& appearance, const std::string& path) {
    return AppearanceWriter(path)
        .boolean("overridesMenuBar", appearance.overridesMenuBar)
        .boolean("hasRoundedShape", appearance.hasRoundedShape)
        .kind("tintKind", appearance.tintKind)
        .color("tintColor", appearance.tintColor)
        .gradient("tintGradient", appearance.tintGradient)
        .number("tintOpacity", appearance.tintOpacity)
        .boolean("hasBorder", appearance.hasBorder)
        .color("borderColor", appearance.borderColor)
        .number("borderWidth", appearance.borderWidth)
        .take();
}

// An empty object gives the default appearance, since each member falls back by itself; a value
// that is no object is an error.
VellBarAppearance decodeVellBarAppearance(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path, "bar appearance");
    const auto& fallback = VellBarAppearance::defaultAppearance();
    return {
        .overridesMenuBar = members.boolean("overridesMenuBar", fallback.overridesMenuBar),
        .hasRoundedShape = members.boolean("hasRoundedShape", fallback.hasRoundedShape),
        .tintKind = members.read("tintKind", fallback.tintKind, decodeTintKind),
        .tintColor = members.color("tintColor", fallback.tintColor),
        .tintGradient = members.gradient("tintGradient", fallback.tintGradient),
        .tintOpacity = members.number("tintOpacity", fallback.tintOpacity),
        .hasBorder = members.boolean("hasBorder", fallback.hasBorder),
        .borderColor = members.color("borderColor", fallback.borderColor),
        .borderWidth = members.number("borderWidth", fallback.borderWidth),
    };
}

Json encodeMenuBarAppearanceConfiguration(const MenuBarAppearanceConfigurationV2& configuration, const std::string& path) {
    AppearanceWriter writer(path);
    // Extends the path before encoding the mode, so that a colour failing inside it is reported
    // under, say, "darkModeConfiguration.tintColor".
    const auto partial = [&](const char* key, const MenuBarAppearancePartialConfiguration& mode) {
        writer.add(key, encodeMenuBarAppearancePartialConfiguration(mode, writer.pathOf(key)));
    };
    // All three modes are written whatever isDynamic says, so switching it later finds the
    // settings of the modes not in use.
    partial("lightModeConfiguration", configuration.lightModeConfiguration);
    partial("darkModeConfiguration", configuration.darkModeConfiguration);
    partial("staticConfiguration", configuration.staticConfiguration);
    // writer.pathOf is called inside the chain that is filling the same writer. It reads only
    // path_, while the chain changes only object_, so the two do not disturb each other.
    return writer.kind("shapeKind", configuration.shapeKind)
        .add("fullShapeInfo", encodeFullShapeInfo(configuration.fullShapeInfo))
        .add("splitShapeInfo", encodePairedShapeInfo(configuration.splitShapeInfo))
        .add("notchShapeInfo", encodePairedShapeInfo(configuration.notchShapeInfo))
        .boolean("isInset", configuration.isInset)
        .number("leftMargin", configuration.leftMargin)
        .number("rightMargin", configuration.rightMargin)
        .number("notchMargin", configuration.notchMargin)
        .boolean("isDynamic", configuration.isDynamic)
        .add("vellBarAppearance",
             encodeVellBarAppearance(configuration.vellBarAppearance, writer.pathOf("vellBarAppearance")))
        .take();
}

MenuBarAppearanceConfigurationV2 decodeMenuBarAppearanceConfiguration(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path, "configuration");
    const auto& fallback = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    // `mode` is used only when the whole member is absent. A mode that is stored with some members
    // missing has them filled one by one from the partial configuration's own defaults, not from
    // `mode`.
    const auto partial = [&](const std::string& key, const MenuBarAppearancePartialConfiguration& mode) {
        return members.read(key, mode, [](const Json& value, const std::string& at) {
            return decodeMenuBarAppearancePartialConfiguration(value, at);
        });
    };
    // An absent shape info takes the default's caps, but one that is present must be complete, so
    // "splitShapeInfo": {} fails the read.
    return {
        .lightModeConfiguration = partial("lightModeConfiguration", fallback.lightModeConfiguration),
        .darkModeConfiguration = partial("darkModeConfiguration", fallback.darkModeConfiguration),
        .staticConfiguration = partial("staticConfiguration", fallback.staticConfiguration),
        .shapeKind = members.read("shapeKind", fallback.shapeKind, decodeShapeKind),
        .fullShapeInfo = members.read("fullShapeInfo", fallback.fullShapeInfo, decodeFullShapeInfo),
        .splitShapeInfo =
            members.read("splitShapeInfo", fallback.splitShapeInfo, decodePairedShapeInfo<MenuBarSplitShapeInfo>),
        .notchShapeInfo =
            members.read("notchShapeInfo", fallback.notchShapeInfo, decodePairedShapeInfo<MenuBarNotchShapeInfo>),
        .isInset = members.boolean("isInset", fallback.isInset),
        .leftMargin = members.number("leftMargin", fallback.leftMargin),
        .rightMargin = members.number("rightMargin", fallback.rightMargin),
        .notchMargin = members.number("notchMargin", fallback.notchMargin),
        .isDynamic = members.boolean("isDynamic", fallback.isDynamic),
        .vellBarAppearance = members.read("vellBarAppearance", fallback.vellBarAppearance,
                                          [](const Json& value, const std::string& at) {
                                              return decodeVellBarAppearance(value, at);
                                          }),
    };
}

Json encodeMenuBarAppearanceSpaceOverrides(const MenuBarAppearanceSpaceOverrides& overrides) {
    Json object = Json::object();
    for (const auto& [spaceKey, configuration] : overrides) {
        // The Space key is the root of the path, so a failure names the Space whose configuration
        // could not be written.
        object[spaceKey] = encodeMenuBarAppearanceConfiguration(configuration, spaceKey);
    }
    return object;
}

MenuBarAppearanceSpaceOverrides decodeMenuBarAppearanceSpaceOverrides(const Json& object) {
    if (!object.is_object()) throw SettingsDecodingError("type mismatch: the overrides are not a JSON object");
    MenuBarAppearanceSpaceOverrides overrides;
    for (const auto& [spaceKey, configuration] : object.items()) {
        // Decoded directly rather than through AppearanceMembers::read, so a null override is an
        // error and not an absent one, while {} gives the default configuration for that Space.
        // One bad override fails the whole read; the overrides gathered before it are not
        // returned.
        overrides.emplace(spaceKey, decodeMenuBarAppearanceConfiguration(configuration, spaceKey));
    }
    return overrides;
}

PlistData encodeMenuBarAppearanceConfigurationData(const MenuBarAppearanceConfigurationV2& configuration) {
    return appearanceDataOf(encodeMenuBarAppearanceConfiguration(configuration));
}

// The bytes {} read as the default configuration, whereas no bytes at all fail as invalid JSON.
// With no outer path, messages start at the member itself.
MenuBarAppearanceConfigurationV2 decodeMenuBarAppearanceConfigurationData(const PlistData& data) {
    return decodeMenuBarAppearanceConfiguration(appearanceObjectOf(data));
}

PlistData encodeMenuBarAppearanceSpaceOverridesData(const MenuBarAppearanceSpaceOverrides& overrides) {
    return appearanceDataOf(encodeMenuBarAppearanceSpaceOverrides(overrides));
}

// Keeps "no overrides" apart from damaged data: {} gives an empty map, anything unreadable throws.
MenuBarAppearanceSpaceOverrides decodeMenuBarAppearanceSpaceOverridesData(const PlistData& data) {
    return decodeMenuBarAppearanceSpaceOverrides(appearanceObjectOf(data));
}

}  // namespace vell
