#pragma once

#include "Vell/Foundation/DefaultsKey.h"
#include "Vell/Vocabulary/PerDisplayScope.h"

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace vell::SettingsURIHandler {

// The settings the URL scheme may read and change, by the key a URL names them with (case-sensitive, lower
// camel case). Global keys are stored in the settings domain; per-display keys are fields of a display's
// Zel-bar configuration, changed by the display settings manager.

enum class KeyKind { boolean, number, enumeration, perDisplay };

// A global key: where it is stored and what it holds.
struct GlobalKey {
    std::string_view uriKey;
    Defaults::Key settingsKey;
    KeyKind kind;
};

// What a per-display key holds, which displays a change without a named display reaches, and whether it
// toggles.
struct PerDisplayKey {
    enum class Value { boolean, zelBarLocation, zelBarLayout, gridColumns };

    std::string_view uriKey;
    Value value;
    PerDisplayScope::Kind defaultScope;
    bool toggles;
};

// The 30 global keys: the 24 Boolean ones, the 5 numbers, then the rehide strategy.
std::span<const GlobalKey> globalKeys();
std::span<const PerDisplayKey> perDisplayKeys();

// The lists are asked in order: Boolean, number, enumeration, per-display; none for a key of no list.
std::optional<KeyKind> keyKind(std::string_view uriKey);
const GlobalKey* globalKey(std::string_view uriKey);
const PerDisplayKey* perDisplayKey(std::string_view uriKey);

// The range a number key is clamped to; none for any other key.
std::optional<std::pair<double, double>> clampRange(std::string_view uriKey);

}  // namespace vell::SettingsURIHandler
