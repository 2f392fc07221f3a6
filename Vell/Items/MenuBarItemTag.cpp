/*
 * Decides when two tags mean the same item and gives tags their text forms. Equality and hash both
 * ask whether the owner is well-known: for such owners the window identifier is left out, for
 * others it is part of the identity. The setting identifiers are one-way text, while the cache key
 * can be parsed back into a tag. Changing a text form changes the keys under which data is looked
 * up.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include "Shared/WindowServer/HashCombine.h"
#include "Vell/Items/DecimalInteger.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>
#include <array>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

Namespace stringNamespace(std::string_view text) { return Namespace::string(std::string(text)); }

// Owners whose items keep their identity when the window server gives them new windows.
bool isWellKnownName(std::string_view name) {
    // The array holds views, so the text behind each name has to outlive it; it is filled once, on
    // the first call.
    static const std::array<std::string_view, 9> names = {
        bundleIdentifier(),
        SystemNamespaceNames::controlCenter,
        SystemNamespaceNames::systemUIServer,
        SystemNamespaceNames::textInputMenuAgent,
        SystemNamespaceNames::weatherMenu,
        SystemNamespaceNames::passwordsMenuBarExtra,
        SystemNamespaceNames::screenCaptureUI,
        SystemNamespaceNames::screenSharingMenuAgent,
        SystemNamespaceNames::gamePolicyAgent,
    };
    return std::ranges::find(names, name) != names.end();
}

std::string_view kindLetter(Namespace::Kind kind) {
    switch (kind) {
        case Namespace::Kind::string: return "s";
        case Namespace::Kind::uuid: return "u";
        case Namespace::Kind::null: return "n";
    }
    return "n";
}

std::string namespaceValue(const Namespace& value) {
    // Writing "null" here would add nothing, because the parser ignores the value after the letter
    // "n".
    return value.kind() == Namespace::Kind::null ? std::string() : value.description();
}

// The key cut at its first three colons; the last part keeps any further colons, since titles may have them.
std::optional<std::array<std::string_view, 4>> splitCacheKey(std::string_view key) {
    std::array<std::string_view, 4> parts;
    for (std::size_t index = 0; index < 3; ++index) {
        const auto colon = key.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        parts[index] = key.substr(0, colon);
        // Each round drops the part just read and its colon, so the next search starts at the
        // following field.
        key.remove_prefix(colon + 1);
    }
    parts[3] = key;
    return parts;
}

std::optional<Namespace> namespaceFromCacheKey(std::string_view letter, std::string_view value) {
    if (letter == "n") return Namespace::null();
    if (letter == "s") return Namespace::string(std::string(value));
    if (letter == "u") {
        // Text that is not a UUID gives no namespace, which makes the whole key fail.
        if (const auto uuid = UUID::parse(value)) return Namespace::uuid(*uuid);
    }
    return std::nullopt;
}

}  // namespace

std::string Namespace::description() const {
    switch (kind()) {
        case Kind::string: return *stringValue();
        // The dereference is sound because kind() and uuidValue() read the same variant.
        case Kind::uuid: return uuidValue()->string();
        case Kind::null: return "null";
    }
    return "null";
}

std::size_t Namespace::hash() const {
    std::size_t seed = value_.index();
    // At most one of these two pointers is set, so one value at most is mixed in.
    if (const auto* text = stringValue()) hashCombine(seed, *text);
    if (const auto* uuid = uuidValue()) hashCombine(seed, *uuid);
    return seed;
}

const Namespace& Namespace::ownApp() {
    static const Namespace value = stringNamespace(bundleIdentifier());
    return value;
}

const Namespace& Namespace::controlCenter() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::controlCenter);
    return value;
}

const Namespace& Namespace::systemUIServer() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::systemUIServer);
    return value;
}

const Namespace& Namespace::textInputMenuAgent() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::textInputMenuAgent);
    return value;
}

const Namespace& Namespace::weatherMenu() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::weatherMenu);
    return value;
}

const Namespace& Namespace::passwordsMenuBarExtra() {
    static const Namespace value = stringNamespace(SystemNamespaceNames::passwordsMenuBarExtra);
    return value;
}

bool MenuBarItemTag::isWellKnownNamespace() const {
    const auto* name = namespace_.stringValue();
    // UUID and null namespaces carry no string and so are never well-known.
    return name && isWellKnownName(*name);
}

bool MenuBarItemTag::operator==(const MenuBarItemTag& other) const {
    return namespace_ == other.namespace_ && title == other.title && instanceIndex == other.instanceIndex &&
           (isWellKnownNamespace() || windowID == other.windowID);
}

// Use this to recognise an item across a change of window; it is looser than == and does not agree
// with hash().
bool MenuBarItemTag::isSameTag(const MenuBarItemTag& other) const {
    return namespace_ == other.namespace_ && title == other.title && instanceIndex == other.instanceIndex;
}

std::size_t MenuBarItemTag::hash() const {
    std::size_t seed = namespace_.hash();
    hashCombine(seed, title);
    hashCombine(seed, instanceIndex);
    // The window is hashed under the same condition that equality uses. Hashing it for well-known
    // owners would give equal tags different hashes and break lookups in unordered containers.
    if (!isWellKnownNamespace()) {
        // Mixing in whether there is a window separates a missing identifier from a present one.
        hashCombine(seed, windowID.has_value());
        if (windowID) hashCombine(seed, *windowID);
    }
    return seed;
}

std::string MenuBarItemTag::description() const {
    std::string text = namespace_.description();
    if (!title.empty()) text += ":" + title;
    if (instanceIndex > 0) text += ":" + std::to_string(instanceIndex);
    // Left out for well-known owners, so two tags that compare equal give the same text.
    if (windowID && !isWellKnownNamespace()) text += " (windowID: " + std::to_string(*windowID) + ")";
    return text;
}

// The colon stays even when the title is empty, giving "com.example.app:", whereas description()
// drops it.
std::string MenuBarItemTag::baseTagIdentifier() const { return namespace_.description() + ":" + title; }

std::string MenuBarItemTag::tagIdentifier() const {
    std::string identifier = baseTagIdentifier();
    // The first of several same-named items keeps the plain form: indices 0, 1 and 2 give "a:Net",
    // "a:Net:1" and "a:Net:2".
    if (instanceIndex > 0) identifier += ":" + std::to_string(instanceIndex);
    return identifier;
}

std::string MenuBarItemTag::cacheKey() const {
    std::string key(kindLetter(namespace_.kind()));
    // The index is written even when it is 0, because the parser counts on a fixed number of
    // fields before the title.
    key += ":" + namespaceValue(namespace_) + ":" + std::to_string(instanceIndex) + ":" + title;
    return key;
}

std::optional<MenuBarItemTag> MenuBarItemTag::fromCacheKey(std::string_view key) {
    const auto parts = splitCacheKey(key);
    if (!parts) return std::nullopt;
    const auto& [letter, value, indexText, title] = *parts;
    const auto index = parseDecimalInteger(indexText);
    if (!index) return std::nullopt;
    auto owner = namespaceFromCacheKey(letter, value);
    if (!owner) return std::nullopt;
    // Without a window identifier the result does not equal a tag that has one, unless the owner
    // is well-known; isSameTag ignores that difference.
    return MenuBarItemTag{std::move(*owner), std::string(title), std::nullopt, *index};
}

}  // namespace vell
