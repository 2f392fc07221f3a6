#pragma once

#include <map>
#include <string>

namespace vell {

// A display seen before, as the display settings list it while it is not connected.
struct KnownDisplay {
    std::string name;  // the display's localized name as last seen
    bool hasNotch = false;

    bool operator==(const KnownDisplay&) const = default;
};

// Per display UUID text.
using KnownDisplays = std::map<std::string, KnownDisplay>;

}  // namespace vell
