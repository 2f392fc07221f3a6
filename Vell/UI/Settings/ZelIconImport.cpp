/*
 * Turns a chosen icon file into the custom image set: the file is read under the size bound, its
 * bytes are measured and test-decoded, and a failure on the way becomes a ZelIconImportError whose
 * text names the file.
 */
#include "Vell/UI/Settings/ZelIconImport.h"

#include "Platform/Files/RegularFileRead.h"

#include <system_error>

namespace vell {

namespace {

std::string quotedName(const std::string& fileName) { return "\u201C" + fileName + "\u201D"; }

[[noreturn]] void throwTooLarge(const std::string& fileName) {
    throw ZelIconImportError(quotedName(fileName) + " is larger than the 1 MB limit for a custom icon.");
}

}  // namespace

ControlItemImageSet customZelIconSet(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    // A size equal to the bound passes: 1,048,576 bytes are taken, 1,048,577 throw.
    if (bytes.size() > kMaximumCustomZelIconBytes) throwTooLarge(fileName);
    const ControlItemImage picture = ControlItemImage::data({bytes.begin(), bytes.end()});
    // The image made here is dropped; the call only tests that the bytes decode before they become
    // a set.
    if (!picture.nsImage(false)) {
        throw ZelIconImportError(quotedName(fileName) + " is not an image that can be shown in the menu bar.");
    }
    return {ControlItemImageSet::Name::custom, picture, picture};
}

// A FIFO or device chosen in the panel is refused, not waited on.
ControlItemImageSet readCustomZelIconSet(const std::filesystem::path& file) {
    const std::string fileName = file.filename().string();
    std::string bytes;
    try {
        bytes = readRegularFile(file, kMaximumCustomZelIconBytes).bytes;
    } catch (const std::system_error& error) {
        // The reader's own refusal for size gets the same text as the check in customZelIconSet;
        // other read errors carry the system's message.
        if (error.code() == std::errc::file_too_large) throwTooLarge(fileName);
        throw ZelIconImportError("The file " + quotedName(fileName) + " couldn\u2019t be opened: " +
                                 error.code().message() + ".");
    }
    const auto* start = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return customZelIconSet({start, bytes.size()}, fileName);
}

}  // namespace vell
