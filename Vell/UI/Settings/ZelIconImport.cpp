#include "Vell/UI/Settings/ZelIconImport.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace vell {

namespace {

std::string quotedName(const std::string& fileName) { return "\u201C" + fileName + "\u201D"; }

[[noreturn]] void throwTooLarge(const std::string& fileName) {
    throw ZelIconImportError(quotedName(fileName) + " is larger than the 1 MB limit for a custom icon.");
}

}  // namespace

ControlItemImageSet customZelIconSet(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    if (bytes.size() > kMaximumCustomZelIconBytes) throwTooLarge(fileName);
    const ControlItemImage picture = ControlItemImage::data({bytes.begin(), bytes.end()});
    if (!picture.nsImage(false)) {
        throw ZelIconImportError(quotedName(fileName) + " is not an image that can be shown in the menu bar.");
    }
    return {ControlItemImageSet::Name::custom, picture, picture};
}

ControlItemImageSet readCustomZelIconSet(const std::filesystem::path& file) {
    const std::string fileName = file.filename().string();
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        throw ZelIconImportError("The file " + quotedName(fileName) + " couldn\u2019t be opened: " +
                                 std::strerror(errno) + ".");
    }
    std::vector<std::uint8_t> bytes(kMaximumCustomZelIconBytes + 1);
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (stream.bad()) {
        throw ZelIconImportError("The file " + quotedName(fileName) + " couldn\u2019t be read.");
    }
    bytes.resize(static_cast<std::size_t>(stream.gcount()));
    return customZelIconSet(bytes, fileName);
}

}  // namespace vell
