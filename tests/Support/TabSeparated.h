#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace vell::test {

// The fields of one line of a `vell-sim` listing, which separates them by tabs.
inline std::vector<std::string> tabSeparatedFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    return fields;
}

}  // namespace vell::test
