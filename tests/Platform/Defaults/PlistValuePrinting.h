/*
 * Prints property-list values and defaults changes as readable text in test failures. The overload
 * for a change prints its key and hands the old and new value to the overload for values, which
 * visits the stored alternative and calls itself for the items of collections. The text is not
 * meant to be parsed: data shows just its size, and strings are not escaped.
 */
#pragma once

#include "Platform/Defaults/DefaultsChange.h"
#include "Platform/Defaults/Overloaded.h"
#include "Platform/Defaults/PlistValue.h"

#include <ostream>

namespace vell {

// Lets test failures show values instead of their bytes.
inline void PrintTo(const PlistValue& value, std::ostream* out) {
    // The suffix on reals tells kinds apart that print the same digits: the real 3.0 gives
    // 3(real), the integer 3 gives 3.
    std::visit(Overloaded{
                   [&](bool flag) { *out << (flag ? "true" : "false"); },
                   [&](std::int64_t integer) { *out << integer; },
                   [&](std::uint64_t integer) { *out << integer; },
                   [&](double real) { *out << real << "(real)"; },
                   [&](const std::string& string) { *out << '"' << string << '"'; },
                   [&](const PlistData& data) { *out << "<" << data.size() << " bytes>"; },
                   [&](PlistDate date) { *out << "date(" << date.time_since_epoch().count() << ")"; },
                   [&](const PlistArray& array) {
                       *out << "(";
                       // The separator follows the last item too, so an array of 1 and 2 prints as
                       // (1, 2, ).
                       for (const PlistValue& item : array) {
                           PrintTo(item, out);
                           *out << ", ";
                       }
                       *out << ")";
                   },
                   [&](const PlistDictionary& dictionary) {
                       *out << "{";
                       for (const auto& [key, item] : dictionary) {
                           *out << key << " = ";
                           PrintTo(item, out);
                           *out << "; ";
                       }
                       *out << "}";
                   },
               },
               value.storage);
}

inline void PrintTo(const DefaultsChange& change, std::ostream* out) {
    *out << change.key << ": ";
    // PrintTo returns void, so the other branch is cast to void to give both the same type.
    change.oldValue ? PrintTo(*change.oldValue, out) : void(*out << "absent");
    *out << " -> ";
    change.newValue ? PrintTo(*change.newValue, out) : void(*out << "absent");
}

}  // namespace vell
