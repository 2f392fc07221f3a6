#pragma once

#include <filesystem>
#include <string_view>

namespace vell {

// Where Do Not Disturb keeps its assertions, under the person's home folder; another program writes it.
inline constexpr std::string_view kFocusAssertionsPath = "Library/DoNotDisturb/DB/Assertions.json";

// Whether the assertions' text shows a Focus on: a JSON object whose "data" is a non-empty list of objects, the
// first of which holds a non-empty list of objects under "storeAssertionRecords". Any other text shows none.
bool focusAssertionsShowAFocus(std::string_view text);

// The same of the file under `home`; a file that cannot be read shows none. Blocking.
bool readFocusAssertions(const std::filesystem::path& home);

}  // namespace vell
