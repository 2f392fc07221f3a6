#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// Decodes the "%XX" escapes of URL text; none when an escape is malformed or decodes to a NUL character.
std::optional<std::string> percentDecoded(std::string_view text);

// The path a "file:" URL names: "file:///absolute/path" or "file://localhost/absolute/path", escapes decoded.
// None for another scheme or host, a relative path, or a query or fragment.
std::optional<std::filesystem::path> filePathOfURL(std::string_view url);

}  // namespace vell
