#pragma once

#include "Vell/Vocabulary/ControlItemImageSet.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>

namespace vell {

// A chosen icon file that cannot become the custom icon: unreadable, too large or no image; its text is shown as
// the import alert's title.
class ZelIconImportError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest icon file taken: the whole file goes into the stored settings, once for each picture.
inline constexpr std::size_t kMaximumCustomZelIconBytes = std::size_t{1} << 20;

// The custom set of `bytes`, kept unchanged as both pictures, when they are no larger than the bound and decode as
// an image through the platform's image readers; else throws ZelIconImportError naming `fileName`.
ControlItemImageSet customZelIconSet(std::span<const std::uint8_t> bytes, const std::string& fileName);
// The custom set of the file at `file`, read whole; a file that cannot be read, or is larger than the bound,
// throws ZelIconImportError before more than the bound is read.
ControlItemImageSet readCustomZelIconSet(const std::filesystem::path& file);

}  // namespace vell
