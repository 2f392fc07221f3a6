/*
 * Merges two sorted dictionaries in one pass, recording a removal, an addition or a replacement
 * wherever they differ.
 */
#include "Platform/Defaults/DefaultsChange.h"

namespace vell {

// Walks both dictionaries in key order at once.
std::vector<DefaultsChange> changesBetween(const PlistDictionary& before, const PlistDictionary& after) {
    std::vector<DefaultsChange> changes;
    auto old = before.begin();
    auto now = after.begin();
    while (old != before.end() || now != after.end()) {
        // With before {a, c} and after {b, c}, a comes out as removed, b as added, and c only if
        // its values differ.
        if (now == after.end() || (old != before.end() && old->first < now->first)) {
            changes.push_back({old->first, old->second, std::nullopt});
            ++old;
        } else if (old == before.end() || now->first < old->first) {
            changes.push_back({now->first, std::nullopt, now->second});
            ++now;
        } else {
            if (old->second != now->second) {
                changes.push_back({old->first, old->second, now->second});
            }
            ++old;
            ++now;
        }
    }
    return changes;
}

}  // namespace vell
