#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// How deep an XML property list nests, found by a scan of its tags before anything parses it: libplist reads XML
// recursively, so text that nests deep enough would run its thread out of stack. A scan, not a parser: it knows
// tags, attributes, comments, CDATA sections, processing instructions and declarations, and nothing of what the
// elements mean. Pure functions, safe on any thread.

namespace vell::xmlplist {

// One entry of the root dictionary: its <key> element and its value, from the key's "<" to the value's last ">".
struct EntrySpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    // The key's text, its character references for "<", ">", "&", "'" and '"' replaced.
    std::string key;
};

struct Nesting {
    // The root dictionary's entries whose elements nest deeper than the bound.
    std::vector<EntrySpan> tooDeepEntries;
    // The bound is passed where no entry can be cut out alone: under a root that is no dictionary, or in text
    // whose elements never end.
    bool tooDeepElsewhere = false;

    bool withinBound() const { return tooDeepEntries.empty() && !tooDeepElsewhere; }
};

// Counts elements from the outermost one, which is 1 (the <plist> element, where there is one).
Nesting scanNesting(std::string_view xml, std::size_t maximumDepth);

// The text without those entries.
std::string withoutEntries(std::string_view xml, const std::vector<EntrySpan>& entries);

}  // namespace vell::xmlplist
