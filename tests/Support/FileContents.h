#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vell::test {

// A whole file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Replaces a file's bytes, making its folder first.
void writeFile(const std::filesystem::path& path, std::string_view contents);

}  // namespace vell::test
