#pragma once

#include "Platform/Geometry/Geometry.h"
#include "tests/Support/TabSeparated.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vell::test {

// The fields of Vell's settings window's line in `vell-sim windows`'s listing, once it shows what Vell draws.
inline std::optional<std::vector<std::string>> settingsWindowFields(const std::string& listing) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields = tabSeparatedFields(line);
        if (fields.size() < 11 || fields[2] != "com.dravik.Vell" || fields[3] != "Vell" || fields[10] != "image") continue;
        return fields;
    }
    return std::nullopt;
}

// The frame of Vell's settings window in the listing, once it shows what Vell draws.
inline std::optional<Rect> settingsWindowFrame(const std::string& listing) {
    const auto fields = settingsWindowFields(listing);
    if (!fields) return std::nullopt;
    return makeRect(std::stod((*fields)[4]), std::stod((*fields)[5]), std::stod((*fields)[6]), std::stod((*fields)[7]));
}

// Whether Vell's settings window shows and is the key window in the listing: until then the person's keys reach no
// field of it.
inline bool settingsWindowIsKey(const std::string& listing) {
    const auto fields = settingsWindowFields(listing);
    return fields && fields->size() >= 14 && (*fields)[13] == "key";
}

}  // namespace vell::test
