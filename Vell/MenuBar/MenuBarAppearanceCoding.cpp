/*
 * Converts the menu bar's appearance configuration to ordered JSON and back. Encoding goes from
 * the whole configuration down to partial configurations, shapes and the bar, handing a coding
 * path along where a value can fail to encode. Decoding takes the same route but starts each
 * record from its defaults and overwrites the members that are present, so a sparse object is
 * still readable. Shapes are the exception, as their keys are required. A value of the wrong type
 * or range throws an error that names its path, and no partly read configuration is returned.
 */
#include "Vell/MenuBar/MenuBarAppearanceCoding.h"

#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/UI/ZelColorCoding.h"
#include "Vell/UI/ZelGradientCoding.h"

#include <cstdint>
#include <optional>

namespace vell {

namespace {

using Json = nlohmann::ordered_json;

// Being noreturn, it lets callers go on as if their check had passed, with no return value to make
// up.
[[noreturn]] void failAppearanceRead(const std::string& path, const std::string& message) {
    throw SettingsDecodingError(atCodingPath(path, message));
}

// Reads the members of one record object; `read` leaves the field as it was for an absent or null member.
class AppearanceMembers {
public:
    // The body uses path_, because the parameter has already been moved from. Refusing non-objects
    // here means the lookups below can rely on having an object.
    AppearanceMembers(const Json& object, std::string path) : object_(object), path_(std::move(path)) {
        if (!object_.is_object()) failAppearanceRead(path_, "type mismatch: not a JSON object");
    }

    // Returns a pointer into the object, or null both for a missing key and for a JSON null, which
    // makes the two alike to the readers below.
    const Json* present(const char* key) const {
        const auto found = object_.find(key);
        return found == object_.end() || found->is_null() ? nullptr : &*found;
    }
    std::string pathOf(const char* key) const { return codingPathOf(path_, key); }

    void read(const char* key, bool& field) const {
        if (const Json* value = present(key)) {
            // There is no conversion from numbers: 1 is refused, not read as true.
            if (!value->is_boolean()) failAppearanceRead(pathOf(key), "type mismatch: not a Boolean");
            field = value->get<bool>();
        }
    }
    void read(const char* key, double& field) const {
        if (const Json* value = present(key)) {
            // Integers count as numbers too, so 2 is read as 2.0.
            if (!value->is_number()) failAppearanceRead(pathOf(key), "type mismatch: not a number");
            field = value->get<double>();
        }
    }
    void read(const char* key, CGColor& field) const {
        if (const Json* value = present(key)) field = decodeZelColor(*value, pathOf(key)).cgColor;
    }
    void read(const char* key, ZelGradient& field) const {
        if (const Json* value = present(key)) field = decodeZelGradient(*value, pathOf(key));
    }
    // An enumeration of raw values 0...`last`; `name` gives the message of a value out of range.
    template <class Enumeration>
    void readRawValue(const char* key, Enumeration& field, std::int64_t last, const char* name) const {
        // `last` is the highest raw value allowed, so it has to rise when the enumeration gains a
        // value.
        if (const Json* value = present(key)) field = rawValueOf<Enumeration>(*value, pathOf(key), last, name);
    }

    template <class Enumeration>
    static Enumeration rawValueOf(const Json& value, const std::string& path, std::int64_t last, const char* name) {
        // Both signed and unsigned integers pass, but 2.0 is stored as a floating-point number and
        // is refused.
        if (!value.is_number_integer()) failAppearanceRead(path, "type mismatch: not an integer");
        // An unsigned value above INT64_MAX would wrap when converted, and 18446744073709551615
        // would become -1. It is held at INT64_MAX instead, which then fails the range check as a
        // large number.
        const std::int64_t raw = value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX
            ? INT64_MAX : value.get<std::int64_t>();
        // The range is checked before the cast, so no enumeration value without a meaning gets
        // out. With `last` 5, a raw 6 fails as "Invalid MenuBarTintKind: 6" when a name is given,
        // and as "data corrupted: 6 is no raw value" when it is null.
        if (raw < 0 || raw > last) {
            failAppearanceRead(path, name ? std::string("Invalid ") + name + ": " + std::to_string(raw)
                                          : "data corrupted: " + std::to_string(raw) + " is no raw value");
        }
        return static_cast<Enumeration>(raw);
    }

private:
    // Held by reference: the JSON object must outlive this reader.
    const Json& object_;
    const std::string path_;
};

template <class Enumeration>
std::int64_t appearanceRawValue(Enumeration value) {
    return static_cast<std::int64_t>(value);
}

// The number encoder knows nothing of where the value belongs, so its error is caught and thrown
// again with the path added.
Json encodeAppearanceNumber(double value, const std::string& path) {
    try {
        return encodableNumber(value);
    } catch (const SettingsEncodingError& error) {
        throw SettingsEncodingError(atCodingPath(path, error.what()));
    }
}

Json encodeAppearanceColor(const CGColor& color, const std::string& path) {
    return encodeZelColor(ZelColor{color}, path);
}

Json encodeFullShape(const MenuBarFullShapeInfo& shape) {
    // nlohmann's JSON turns a braced list of pairs whose first elements are strings into an
    // object, not an array. No path is needed, since writing raw values has no failing step.
    return Json{{"leadingEndCap", appearanceRawValue(shape.leadingEndCap)},
                {"trailingEndCap", appearanceRawValue(shape.trailingEndCap)}};
}

// Serves the split and the notch shape alike, as both consist of a leading and a trailing full
// shape.
template <class PairedShape>
Json encodePairedShape(const PairedShape& shape) {
    return Json{{"leading", encodeFullShape(shape.leading)}, {"trailing", encodeFullShape(shape.trailing)}};
}

// Strict: both caps required.
MenuBarFullShapeInfo decodeFullShape(const Json& object, const std::string& path) {
    if (!object.is_object()) failAppearanceRead(path, "type mismatch: not a JSON object");
    const auto cap = [&](const char* key) {
        const auto found = object.find(key);
        // A missing key is reported at the path of the enclosing object, while a bad value is
        // reported at the key's own path.
        if (found == object.end()) failAppearanceRead(path, std::string("key not found: ") + key);
        // A JSON null counts as found here and then fails as not an integer, unlike the optional
        // members, where null keeps the default.
        return AppearanceMembers::rawValueOf<MenuBarEndCap>(*found, codingPathOf(path, key), 1, nullptr);
    };
    // The leading cap is read first, so it is the one named when both are bad.
    const MenuBarEndCap leading = cap("leadingEndCap");
    return {leading, cap("trailingEndCap")};
}

// The shape type appears only as the return type, so callers have to spell it out.
template <class PairedShape>
PairedShape decodePairedShape(const Json& object, const std::string& path) {
    if (!object.is_object()) failAppearanceRead(path, "type mismatch: not a JSON object");
    const auto half = [&](const char* key) {
        const auto found = object.find(key);
        if (found == object.end()) failAppearanceRead(path, std::string("key not found: ") + key);
        return decodeFullShape(*found, codingPathOf(path, key));
    };
    MenuBarFullShapeInfo leading = half("leading");
    // Both halves have the same type, so the compiler would not notice them swapped; leading has
    // to come first.
    return {leading, half("trailing")};
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the keys
// in the output.
Json encodePartial(const MenuBarAppearancePartialConfiguration& partial, const std::string& path) {
    const auto at = [&](const char* key) { return codingPathOf(path, key); };
    Json object = Json::object();
    object["hasShadow"] = partial.hasShadow;
    // Derived, not stored: true when either border is on. With the menu bar's border on and the
    // other off it is written as true, and decodePartial still restores the pair, because the two
    // separate keys override it.
    object["hasBorder"] = partial.borderOnMenuBar || partial.borderOnVellBar;
    object["borderOnMenuBar"] = partial.borderOnMenuBar;
    object["borderOnVellBar"] = partial.borderOnVellBar;
    object["borderColor"] = encodeAppearanceColor(partial.borderColor, at("borderColor"));
    object["borderWidth"] = encodeAppearanceNumber(partial.borderWidth, at("borderWidth"));
    object["tintKind"] = appearanceRawValue(partial.tintKind);
    object["tintColor"] = encodeAppearanceColor(partial.tintColor, at("tintColor"));
    object["tintGradient"] = encodeZelGradient(partial.tintGradient, at("tintGradient"));
    object["tintOpacity"] = encodeAppearanceNumber(partial.tintOpacity, at("tintOpacity"));
    object["backgroundKind"] = appearanceRawValue(partial.backgroundKind);
    object["backgroundColor"] = encodeAppearanceColor(partial.backgroundColor, at("backgroundColor"));
    object["backgroundGradient"] = encodeZelGradient(partial.backgroundGradient, at("backgroundGradient"));
    object["backgroundOpacity"] = encodeAppearanceNumber(partial.backgroundOpacity, at("backgroundOpacity"));
    object["backgroundHasShadow"] = partial.backgroundHasShadow;
    object["backgroundHasBorder"] = partial.backgroundHasBorder;
    object["backgroundBorderColor"] = encodeAppearanceColor(partial.backgroundBorderColor, at("backgroundBorderColor"));
    object["backgroundBorderWidth"] = encodeAppearanceNumber(partial.backgroundBorderWidth, at("backgroundBorderWidth"));
    object["backgroundGlassStyle"] = appearanceRawValue(partial.backgroundGlassStyle);
    object["tintGlassStyle"] = appearanceRawValue(partial.tintGlassStyle);
    return object;
}

MenuBarAppearancePartialConfiguration decodePartial(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path);
    // Members that are absent or null keep the values set here.
    MenuBarAppearancePartialConfiguration partial = MenuBarAppearancePartialConfiguration::defaultConfiguration();
    members.read("hasShadow", partial.hasShadow);
    // Starts as false rather than from the defaults, so an object with none of the three border
    // keys ends with both borders off, whatever the defaults hold.
    bool hasBorder = false;
    members.read("hasBorder", hasBorder);
    partial.borderOnMenuBar = hasBorder;
    partial.borderOnVellBar = hasBorder;
    // These reads must follow the two assignments above, which would otherwise overwrite them. An
    // object with hasBorder true and borderOnVellBar false ends with the border on the menu bar
    // alone.
    members.read("borderOnMenuBar", partial.borderOnMenuBar);
    members.read("borderOnVellBar", partial.borderOnVellBar);
    members.read("borderColor", partial.borderColor);
    members.read("borderWidth", partial.borderWidth);
    members.readRawValue("tintKind", partial.tintKind, 5, "MenuBarTintKind");
    members.read("tintColor", partial.tintColor);
    members.read("tintGradient", partial.tintGradient);
    members.read("tintOpacity", partial.tintOpacity);
    // Allows raw values 0 to 4; the null name selects the general message for one out of range.
    members.readRawValue("backgroundKind", partial.backgroundKind, 4, nullptr);
    members.read("backgroundColor", partial.backgroundColor);
    members.read("backgroundGradient", partial.backgroundGradient);
    members.read("backgroundOpacity", partial.backgroundOpacity);
    members.read("backgroundHasShadow", partial.backgroundHasShadow);
    members.read("backgroundHasBorder", partial.backgroundHasBorder);
    members.read("backgroundBorderColor", partial.backgroundBorderColor);
    members.read("backgroundBorderWidth", partial.backgroundBorderWidth);
    members.readRawValue("backgroundGlassStyle", partial.backgroundGlassStyle, 1, nullptr);
    members.readRawValue("tintGlassStyle", partial.tintGlassStyle, 1, nullptr);
    return partial;
}

// The bar has a single border flag of its own, so nothing is derived here as it is for a partial
// configuration.
Json encodeBar(const VellBarAppearance& bar, const std::string& path) {
    const auto at = [&](const char* key) { return codingPathOf(path, key); };
    Json object = Json::object();
    object["overridesMenuBar"] = bar.overridesMenuBar;
    object["hasRoundedShape"] = bar.hasRoundedShape;
    object["tintKind"] = appearanceRawValue(bar.tintKind);
    object["tintColor"] = encodeAppearanceColor(bar.tintColor, at("tintColor"));
    object["tintGradient"] = encodeZelGradient(bar.tintGradient, at("tintGradient"));
    object["tintOpacity"] = encodeAppearanceNumber(bar.tintOpacity, at("tintOpacity"));
    object["hasBorder"] = bar.hasBorder;
    object["borderColor"] = encodeAppearanceColor(bar.borderColor, at("borderColor"));
    object["borderWidth"] = encodeAppearanceNumber(bar.borderWidth, at("borderWidth"));
    return object;
}

// Reads leniently, as decodePartial does: an empty object gives the default bar, and a member of
// the wrong type still throws.
VellBarAppearance decodeBar(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path);
    VellBarAppearance bar = VellBarAppearance::defaultAppearance();
    members.read("overridesMenuBar", bar.overridesMenuBar);
    members.read("hasRoundedShape", bar.hasRoundedShape);
    // Same range and message as the tint kind of a partial configuration, so the two limits have
    // to change together.
    members.readRawValue("tintKind", bar.tintKind, 5, "MenuBarTintKind");
    members.read("tintColor", bar.tintColor);
    members.read("tintGradient", bar.tintGradient);
    members.read("tintOpacity", bar.tintOpacity);
    members.read("hasBorder", bar.hasBorder);
    members.read("borderColor", bar.borderColor);
    members.read("borderWidth", bar.borderWidth);
    return bar;
}

}  // namespace

// Paths are extended key by key on the way down, so an error deep inside, such as in a border
// width, names the mode it belongs to.
Json encodeAppearanceConfiguration(const MenuBarAppearanceConfigurationV2& configuration, const std::string& path) {
    const auto at = [&](const char* key) { return codingPathOf(path, key); };
    Json object = Json::object();
    object["lightModeConfiguration"] = encodePartial(configuration.lightModeConfiguration, at("lightModeConfiguration"));
    object["darkModeConfiguration"] = encodePartial(configuration.darkModeConfiguration, at("darkModeConfiguration"));
    object["staticConfiguration"] = encodePartial(configuration.staticConfiguration, at("staticConfiguration"));
    object["shapeKind"] = appearanceRawValue(configuration.shapeKind);
    // The three shapes are passed without a path, since they hold nothing but raw values.
    object["fullShapeInfo"] = encodeFullShape(configuration.fullShapeInfo);
    object["splitShapeInfo"] = encodePairedShape(configuration.splitShapeInfo);
    object["notchShapeInfo"] = encodePairedShape(configuration.notchShapeInfo);
    object["isInset"] = configuration.isInset;
    object["leftMargin"] = encodeAppearanceNumber(configuration.leftMargin, at("leftMargin"));
    object["rightMargin"] = encodeAppearanceNumber(configuration.rightMargin, at("rightMargin"));
    object["notchMargin"] = encodeAppearanceNumber(configuration.notchMargin, at("notchMargin"));
    object["isDynamic"] = configuration.isDynamic;
    object["vellBarAppearance"] = encodeBar(configuration.vellBarAppearance, at("vellBarAppearance"));
    return object;
}

MenuBarAppearanceConfigurationV2 decodeAppearanceConfiguration(const Json& object, const std::string& path) {
    const AppearanceMembers members(object, path);
    MenuBarAppearanceConfigurationV2 configuration = MenuBarAppearanceConfigurationV2::defaultConfiguration();
    // A mode that is present is built from the partial configuration's own defaults, not from what
    // this configuration's default holds for that mode; the latter stays only when the key is
    // absent or null.
    const auto partial = [&](const char* key, MenuBarAppearancePartialConfiguration& field) {
        if (const Json* value = members.present(key)) field = decodePartial(*value, members.pathOf(key));
    };
    partial("lightModeConfiguration", configuration.lightModeConfiguration);
    partial("darkModeConfiguration", configuration.darkModeConfiguration);
    partial("staticConfiguration", configuration.staticConfiguration);
    members.readRawValue("shapeKind", configuration.shapeKind, 3, "MenuBarShapeKind");
    // present() filters out null first, so a null shape keeps the default, although the strict
    // decoder would refuse it. A shape that is present must be complete.
    if (const Json* value = members.present("fullShapeInfo")) {
        configuration.fullShapeInfo = decodeFullShape(*value, members.pathOf("fullShapeInfo"));
    }
    if (const Json* value = members.present("splitShapeInfo")) {
        configuration.splitShapeInfo = decodePairedShape<MenuBarSplitShapeInfo>(*value, members.pathOf("splitShapeInfo"));
    }
    if (const Json* value = members.present("notchShapeInfo")) {
        configuration.notchShapeInfo = decodePairedShape<MenuBarNotchShapeInfo>(*value, members.pathOf("notchShapeInfo"));
    }
    members.read("isInset", configuration.isInset);
    members.read("leftMargin", configuration.leftMargin);
    members.read("rightMargin", configuration.rightMargin);
    members.read("notchMargin", configuration.notchMargin);
    members.read("isDynamic", configuration.isDynamic);
    // As with the modes, a bar that is present replaces the whole field, its missing members
    // coming from the bar's own defaults.
    if (const Json* value = members.present("vellBarAppearance")) {
        configuration.vellBarAppearance = decodeBar(*value, members.pathOf("vellBarAppearance"));
    }
    return configuration;
}

}  // namespace vell
