#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vell {

struct PlistValue;

using PlistData = std::vector<std::uint8_t>;
using PlistDate = std::chrono::system_clock::time_point;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue, std::less<>>;

// The kinds a property list holds, in the order of PlistValue's alternatives.
enum class PlistKind { boolean, integer, real, string, data, date, array, dictionary };

// One property-list value. Its kind is kept exactly as written: a bool stays a bool and an integer never
// becomes a real, so a value read back from a file equals the one that was stored.
struct PlistValue {
    using Storage =
        std::variant<bool, std::int64_t, double, std::string, PlistData, PlistDate, PlistArray, PlistDictionary>;

    // Takes any value one alternative accepts without narrowing: 3 is an integer, 3.0 a real, "a" a string.
    template <typename T>
        requires(!std::same_as<std::remove_cvref_t<T>, PlistValue> && std::constructible_from<Storage, T &&>)
    PlistValue(T&& value) : storage(std::forward<T>(value)) {}

    PlistKind kind() const { return static_cast<PlistKind>(storage.index()); }

    // The value as T when it is of that kind, else nullptr.
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&storage);
    }

    bool operator==(const PlistValue&) const = default;

    Storage storage;
};

}  // namespace vell
