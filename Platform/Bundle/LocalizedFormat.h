#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vell {

// Fills each integer placeholder of a localised text with `value`: "%lld", or "%1$lld" where a translation
// moves the number; "%%" becomes a percent sign. Anything else is left as written, so a translation cannot make
// the formatting read arguments that were never given.
std::string formatLocalized(std::string_view format, std::int64_t value);

// The same for a text placeholder, "%@" or "%1$@", filled with `value`.
std::string formatLocalized(std::string_view format, std::string_view value);

}  // namespace vell
