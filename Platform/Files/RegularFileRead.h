#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace vell {

// A whole file as it was read, with what the file system said of it once it was open.
struct RegularFileContents {
    std::string bytes;
    struct stat status {};
};

// Reads the whole of a file that anyone may have put in place: a regular file (a symbolic link to one is followed)
// of at most `maximumSize` bytes. A folder, FIFO, socket or device is refused before it is opened for reading and
// never waited on, and no file is read past the bound, so a read can neither hang nor run without end.
// Throws std::system_error naming the path: the system's error when the file cannot be looked at or opened
// (ENOENT, ENOTDIR, EACCES, ...), EISDIR for a folder, `notRegularFileError()` for another kind of file, EFBIG
// for one larger than the bound.
RegularFileContents readRegularFile(const std::filesystem::path& path, std::size_t maximumSize);

// The error of a path that names a FIFO, a socket or a device where a regular file belongs.
std::error_code notRegularFileError();

// "4 MiB": a bound as messages and documents state it.
std::string sizeDescription(std::size_t bytes);

}  // namespace vell
