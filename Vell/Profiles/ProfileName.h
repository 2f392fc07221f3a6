#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vell {

// The most characters a profile's name from elsewhere keeps: more than any row shows, far less than a file can
// hold.
inline constexpr std::size_t kProfileNameCharacterLimit = 100;

// The name a profile that comes from elsewhere is stored under, so that it shows as one line that reads as
// written: each run of line breaks and tabs becomes one blank; the other control characters and those that
// override or embed a writing direction go; blanks at either end go; then at most kProfileNameCharacterLimit
// characters stay, without blanks at the end. Bytes that are not UTF-8 become U+FFFD. A name with nothing left is
// the catalogue's "Untitled", as a profile without a name reads. Any thread.
std::string cleanedProfileName(std::string_view name);

}  // namespace vell
