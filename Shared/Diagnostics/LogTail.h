#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vell {

// The end of a log file: what follows `fileURL`'s last `limit` bytes' first line break (the whole file when
// it is no longer than `limit`), as UTF-8 with invalid sequences replaced. Throws std::system_error when the
// file cannot be opened, positioned or read.
std::string readTail(const std::filesystem::path& fileURL, std::int64_t limit);

}  // namespace vell
