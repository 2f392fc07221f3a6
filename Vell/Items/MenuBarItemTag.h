#pragma once

#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/WindowServer/UUID.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

namespace vell {

// The stable identity of one menu-bar item: who owns it, what its owner calls it, which window shows it and
// which of several same-named items it is. Every per-item setting, ledger and layout is keyed by one of its text
// forms, so equality, the text forms and normalisation decide whether an item is recognised again.
struct MenuBarItemTag {
    // The owner: a bundle identifier (or the name of a process without one), a UUID for an owner that cannot be
    // named, or none.
    class Namespace {
    public:
        enum class Kind { string, uuid, null };

        static Namespace string(std::string text) { return Namespace(Value(std::in_place_index<0>, std::move(text))); }
        static Namespace uuid(UUID value) { return Namespace(Value(std::in_place_index<1>, value)); }
        static Namespace null() { return Namespace(Value(std::in_place_index<2>)); }

        // Process-wide constants, made once on first use.
        static const Namespace& ownApp();  // the application's own bundle identifier
        static const Namespace& controlCenter();
        static const Namespace& systemUIServer();
        static const Namespace& textInputMenuAgent();
        static const Namespace& weatherMenu();
        static const Namespace& passwordsMenuBarExtra();

        Kind kind() const { return static_cast<Kind>(value_.index()); }
        // The carried text of a string namespace; none for the other kinds.
        const std::string* stringValue() const { return std::get_if<0>(&value_); }
        const UUID* uuidValue() const { return std::get_if<1>(&value_); }

        // The text itself, the UUID in upper-case hyphenated form, or "null".
        std::string description() const;

        bool operator==(const Namespace&) const = default;
        std::size_t hash() const;

    private:
        using Value = std::variant<std::string, UUID, std::monostate>;
        explicit Namespace(Value value) : value_(std::move(value)) {}
        Value value_;
    };

    // `namespace` is a keyword here.
    Namespace namespace_ = Namespace::null();
    std::string title;
    std::optional<WindowID> windowID = std::nullopt;
    std::int64_t instanceIndex = 0;

    // Namespaces, titles and instance indices equal, and window identifiers equal unless the namespace is
    // well-known.
    bool operator==(const MenuBarItemTag& other) const;
    std::size_t hash() const;
    // Namespaces, titles and instance indices equal, whatever the window identifiers: the same item under a
    // window it may have made anew.
    bool isSameTag(const MenuBarItemTag& other) const;

    // For log lines: namespace, ":title" when not empty, ":index" above 0, " (windowID: n)" when the window
    // counts for identity.
    std::string description() const;
    // The key of every per-item setting: namespace ":" title, and ":" index when the index is 1 or more.
    std::string tagIdentifier() const;
    // Namespace ":" title, never an index.
    std::string baseTagIdentifier() const;
    // The key of the item's stored image: kind letter ":" namespace value ":" index ":" title.
    std::string cacheKey() const;
    // A cache key parsed back, without window identifier; none for a malformed key.
    static std::optional<MenuBarItemTag> fromCacheKey(std::string_view key);

    bool isWellKnownNamespace() const;
    bool isMovable() const;
    bool canBeHidden() const;
    bool isControlItem() const;
    bool isControlCenterGenericItem() const;

    // The key under which ledgers store an identifier: titles that carry changing values are masked.
    static std::string normalizedIdentifier(std::string_view identifier);
    // Each normalised, repeats dropped, first occurrences kept in order.
    static std::vector<std::string> normalizedIdentifiers(std::span<const std::string> identifiers);
    // A Control Center module's identifier recorded under another namespace, moved into Control Center's.
    static std::string canonicalControlCenterIdentifier(std::string_view identifier);
    // The identifier itself when known, else its form without instance suffix when that is known, else none.
    static std::optional<std::string> baseIdentifier(std::string_view identifier,
                                                     const std::unordered_set<std::string>& known);

    // Bundle identifier → the namespace that stands for it.
    static const std::map<std::string, std::string>& namespaceAliases();
    // `name` through the alias table: its alias, or itself.
    static std::string aliasedNamespace(const std::string& name);
    static const std::set<std::string>& controlCenterModuleTitles();

    // The title of the window server's own copies of status items.
    static constexpr std::string_view systemCloneTitle = "System Status Item Clone";

    // Fixed tags: no window identifier, instance index 0.
    static const MenuBarItemTag& visibleControlItem();
    static const MenuBarItemTag& hiddenControlItem();
    static const MenuBarItemTag& alwaysHiddenControlItem();
    static const MenuBarItemTag& clock();
    static const MenuBarItemTag& bentoBox();
    static const MenuBarItemTag& faceTime();
    static const MenuBarItemTag& audioVideoModule();
    static const MenuBarItemTag& screenCaptureSlot();
    static const MenuBarItemTag& screenSharingSlot();
    static const MenuBarItemTag& gamePolicySlot();

    // Compared by namespace and title only.
    static const std::vector<MenuBarItemTag>& controlItemTags();  // in section order
    static const std::vector<MenuBarItemTag>& immovableTags();
    static const std::vector<MenuBarItemTag>& unhideableTags();
};

}  // namespace vell

template <>
struct std::hash<vell::MenuBarItemTag> {
    std::size_t operator()(const vell::MenuBarItemTag& tag) const noexcept { return tag.hash(); }
};

template <>
struct std::hash<vell::MenuBarItemTag::Namespace> {
    std::size_t operator()(const vell::MenuBarItemTag::Namespace& value) const noexcept { return value.hash(); }
};
