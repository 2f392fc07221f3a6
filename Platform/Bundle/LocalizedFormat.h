#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vell {

// Fills each integer placeholder of a localised text with `value`: "%lld", or "%1$lld" where a translation
// moves the number; "%%" becomes a percent sign. Anything else is left as written, so a translation cannot make
// the formatting read arguments that were never given.
std::string formatLocalized(std::string_view format, std::int64_t value);

// The same for a text placeholder, "%@" or "%1$@", filled with `value`.
std::string formatLocalized(std::string_view format, std::string_view value);

// One value of a text with several placeholders: an integer or a text.
using LocalizedArgument = std::variant<std::int64_t, std::string_view>;

// Fills the placeholders of a localised text with several values: "%@" takes a text, "%d" or "%lld" an
// integer, each the next value in turn, and "%2$@", "%2$d", "%2$lld" name their value by position (from 1),
// as a translation that reorders them writes. "%%" becomes a percent sign. A placeholder whose value is missing
// or of the other kind is left as written.
std::string formatLocalized(std::string_view format, const std::vector<LocalizedArgument>& arguments);

}  // namespace vell
