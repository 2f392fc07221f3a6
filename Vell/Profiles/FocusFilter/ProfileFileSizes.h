#pragma once

#include <cstddef>

namespace vell {

// The most the profiles' files are read to: far beyond any real one, little enough to read at once. A larger file,
// or one that is no regular file, is not read.
// A profile's file or the manifest.
inline constexpr std::size_t kMaximumStoredProfileFileSize = std::size_t{8} << 20;
// An export bundle to import.
inline constexpr std::size_t kMaximumProfileImportSize = std::size_t{32} << 20;

}  // namespace vell
