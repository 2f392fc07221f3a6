/*
 * Reads and writes whole files in binary mode, so that no byte is translated on the way.
 */
#include "tests/Support/FileContents.h"

#include <fstream>
#include <iterator>

namespace vell::test {

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that did not open gives an iterator already at the end, hence an empty string.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::filesystem::path& path, std::string_view contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

}  // namespace vell::test
