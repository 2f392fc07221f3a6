#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vell {

// The texts of a JSON array's elements, cut at the array's own commas: strings and nested containers are passed
// over, nothing inside an element is checked. Lets a list be read element by element where one element holds
// what the JSON library cannot (a number past the range of a double), which would stop the whole parse. None
// when the text is no array at its top level (white space around it allowed) or a string or container runs to
// the end; an element that is not JSON shows when it is parsed.
std::optional<std::vector<std::string_view>> jsonArrayElements(std::string_view text);

// Whether `text` is one JSON value but for the size of its numbers: every well-formed number counts, however far
// past the range of a double it lies, where the JSON library's own check fails on the first such number before
// it has seen the rest.
bool isJsonWhateverItsNumbers(std::string_view text);

}  // namespace vell
