#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vell::test {

// A binary property list laid out by hand, for files no writer of ours would make: the objects as given (raw
// bytes, object 0 first), then their offset table and the trailer naming `root`. Offsets and references are one
// byte wide for fewer than 256 objects, else two: the objects' own references must be that wide too.
inline std::string handMadeBinaryPlist(const std::vector<std::string>& objects, std::uint64_t root = 0) {
    const auto bigEndian = [](std::uint64_t value, std::size_t width) {
        std::string bytes;
        for (std::size_t index = width; index-- > 0;) bytes += static_cast<char>(value >> (8 * index));
        return bytes;
    };
    std::string file = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(file.size());
        file += object;
    }
    const std::uint64_t tableOffset = file.size();
    const std::size_t offsetWidth = tableOffset < 256 ? 1 : tableOffset < 65536 ? 2 : 4;
    for (const std::uint64_t offset : offsets) file += bigEndian(offset, offsetWidth);
    file += std::string(6, '\0');
    file += static_cast<char>(offsetWidth);
    file += static_cast<char>(objects.size() < 256 ? 1 : 2);
    return file + bigEndian(objects.size(), 8) + bigEndian(root, 8) + bigEndian(tableOffset, 8);
}

}  // namespace vell::test
