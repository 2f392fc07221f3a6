/*
 * Joins prefix, key name and autosave name with single spaces: "Visible" and "Clock" give
 * "NSStatusItem Visible Clock".
 */
#include "Simulator/Protocol/StatusItemKey.h"

namespace vell::sim {

std::string statusItemKey(std::string_view keyName, std::string_view autosaveName) {
    std::string key = "NSStatusItem ";
    key += keyName;
    key += ' ';
    key += autosaveName;
    return key;
}

}  // namespace vell::sim
