/*
 * Supplies fixed property-list values for tests: a date with a fraction of a second, and a
 * dictionary that mixes scalars with empty and nested collections and holds that date at two
 * depths.
 */
#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <chrono>
#include <limits>

namespace vell::test {

// 2024-05-01 09:30:15.25 UTC.
inline PlistDate sampleDate() {
    using namespace std::chrono;
    // The sum is counted in milliseconds, the finest unit in it, and converts implicitly to
    // PlistDate on return.
    return sys_days{year{2024} / 5 / 1} + 9h + 30min + 15s + 250ms;
}

// Every kind a property list holds, scalars at the top and collections nested inside collections.
inline PlistDictionary everyKindSample() {
    return PlistDictionary{
        {"Bool", true},
        {"Integer", std::int64_t{-42}},
        {"Real", 2.5},
        {"String", "h\xc3\xa9llo w\xc3\xb6rld"},
        {"Data", PlistData{0x00, 0xff, 0x10}},
        {"Date", sampleDate()},
        {"Array", PlistArray{1, "two", PlistArray{false, 3.25}, PlistDictionary{{"when", sampleDate()}}}},
        {"Dictionary", PlistDictionary{{"nested", PlistDictionary{{"bytes", PlistArray{PlistData{1, 2}}}}},
                                       {"empty array", PlistArray{}},
                                       {"empty dictionary", PlistDictionary{}}}},
    };
}

}  // namespace vell::test
