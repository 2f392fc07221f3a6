/*
 * Turns a tag into one line of text and back. The key holds kind letter, namespace value, index
 * and title, in that order, and the writer and the parser must agree on it. The window identifier
 * is not written, so a parsed tag has none.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include "Vell/Items/DecimalInteger.h"

#include <array>

namespace vell {

namespace {

using Namespace = MenuBarItemTag::Namespace;

std::string_view kindLetter(Namespace::Kind kind) {
    switch (kind) {
        case Namespace::Kind::string: return "s";
        case Namespace::Kind::uuid: return "u";
        case Namespace::Kind::null: return "n";
    }
    return "n";
}

std::string namespaceValue(const Namespace& value) {
    // The kind letter already says null, so the value stays empty: a null owner titled "Clock"
    // gives "n::0:Clock".
    return value.kind() == Namespace::Kind::null ? std::string() : value.description();
}

// The key cut at its first three colons; the last part keeps any further colons, since titles may have them.
std::optional<std::array<std::string_view, 4>> splitCacheKey(std::string_view key) {
    std::array<std::string_view, 4> parts;
    for (std::size_t index = 0; index < 3; ++index) {
        const auto colon = key.find(':');
        // Fewer than three colons means a field is missing, and the whole key is rejected.
        if (colon == std::string_view::npos) return std::nullopt;
        parts[index] = key.substr(0, colon);
        key.remove_prefix(colon + 1);
    }
    parts[3] = key;
    return parts;
}

std::optional<Namespace> namespaceFromCacheKey(std::string_view letter, std::string_view value) {
    if (letter == "n") return Namespace::null();
    if (letter == "s") return Namespace::string(std::string(value));
    if (letter == "u") {
        // A "u" whose value does not parse falls through to none, as an unknown letter does.
        if (const auto uuid = UUID::parse(value)) return Namespace::uuid(*uuid);
    }
    return std::nullopt;
}

}  // namespace

std::string MenuBarItemTag::cacheKey() const {
    std::string key(kindLetter(namespace_.kind()));
    key += ":" + namespaceValue(namespace_) + ":" + std::to_string(instanceIndex) + ":" + title;
    return key;
}

std::optional<MenuBarItemTag> MenuBarItemTag::fromCacheKey(std::string_view key) {
    const auto parts = splitCacheKey(key);
    if (!parts) return std::nullopt;
    // From "s:com.example.app:2:A:B" come "s", "com.example.app", "2" and the title "A:B".
    const auto& [letter, value, indexText, title] = *parts;
    const auto index = parseDecimalInteger(indexText);
    if (!index) return std::nullopt;
    auto owner = namespaceFromCacheKey(letter, value);
    if (!owner) return std::nullopt;
    return MenuBarItemTag{std::move(*owner), std::string(title), std::nullopt, *index};
}

}  // namespace vell
