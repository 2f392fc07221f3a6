#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vell::Pellis {

// Window titles compared with bundle identifiers: the letter case of ASCII letters does not count, and a
// component is a run of text between dots.

std::string lowercased(std::string_view text);

// Every component, empty ones included: "a..b." gives "a", "", "b", "".
std::vector<std::string_view> dotComponents(std::string_view text);

}  // namespace vell::Pellis
