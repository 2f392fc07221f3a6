#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vell {

// A file larger than its reader takes.
class FileTooLargeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A path that names no regular file (a folder, a FIFO, a device or a socket): read, it could hold its reader
// forever or give it no end.
class NotARegularFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole contents of the regular file at `file`, or of the one a link there leads to, when it holds at most
// `limit` bytes; FileTooLargeError beyond them, read or not, and NotARegularFileError for anything else at the path;
// std::system_error when it cannot be opened or read. Never waits for a writer. Any thread.
std::string readFileAtMost(const std::filesystem::path& file, std::size_t limit);

}  // namespace vell
