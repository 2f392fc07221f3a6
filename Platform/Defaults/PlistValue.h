#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vell {

struct PlistValue;

using PlistData = std::vector<std::uint8_t>;
// Whole microseconds: far finer than a property-list file keeps far from 2001, and wide enough for every date it
// can hold in years 1 to 9999 and well beyond.
using PlistDate = std::chrono::sys_time<std::chrono::microseconds>;
using PlistArray = std::vector<PlistValue>;
using PlistDictionary = std::map<std::string, PlistValue, std::less<>>;

// The integer types a value takes as a property-list integer: every one but bool.
template <typename T>
concept PlistIntegerType = std::integral<T> && !std::same_as<T, bool>;

// The kinds a property list holds.
enum class PlistKind { boolean, integer, real, string, data, date, array, dictionary };

// One property-list value. Its kind is kept exactly as written: a bool stays a bool and an integer never
// becomes a real, so a value read back from a file equals the one that was stored. An integer is held as an
// std::int64_t, or as an std::uint64_t when it lies from 2^63 to 2^64 - 1, the upper half only an unsigned
// integer holds; whichever type it comes in, equal integers are stored alike.
struct PlistValue {
    using Storage = std::variant<bool, std::int64_t, double, std::string, PlistData, PlistDate, PlistArray,
                                 PlistDictionary, std::uint64_t>;

    // Takes any value one alternative accepts without narrowing: 3.0 is a real, "a" a string.
    template <typename T>
        requires(!std::same_as<std::remove_cvref_t<T>, PlistValue> && !PlistIntegerType<std::remove_cvref_t<T>> &&
                 std::constructible_from<Storage, T &&>)
    PlistValue(T&& value) : storage(std::forward<T>(value)) {}

    template <PlistIntegerType T>
    PlistValue(T integer) : storage(storageOf(integer)) {}

    PlistKind kind() const {
        return std::holds_alternative<std::uint64_t>(storage) ? PlistKind::integer
                                                              : static_cast<PlistKind>(storage.index());
    }

    // The value as T when it is of that kind, else nullptr.
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(&storage);
    }

    bool operator==(const PlistValue&) const = default;

    Storage storage;

private:
    template <typename T>
    static Storage storageOf(T integer) {
        if (std::in_range<std::int64_t>(integer)) return static_cast<std::int64_t>(integer);
        return static_cast<std::uint64_t>(integer);
    }
};

}  // namespace vell
