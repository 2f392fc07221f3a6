/*
 * Reads a whole regular file under a size bound, checking kind and size twice: by path before the
 * open, then by descriptor after it. The bytes are then read in chunks against the same bound,
 * since the file may still grow. Each refusal or failure leaves as a std::system_error whose text
 * names the path.
 */
#include "Platform/Files/RegularFileRead.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <cerrno>
#include <fcntl.h>

namespace vell {

namespace {

class FileKindCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "file kind"; }
    std::string message(int) const override { return "Not a regular file"; }
};

std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "of another kind";
}

[[noreturn]] void throwFor(const std::error_code& code, const std::string& what) { throw std::system_error(code, what); }

// Looked at before the open, so that no device is opened at all, and again after it, for what was opened.
void requireRegularWithin(const struct stat& status, const std::filesystem::path& path, std::size_t maximumSize) {
    if (S_ISDIR(status.st_mode)) {
        throwFor(std::make_error_code(std::errc::is_a_directory), "cannot read " + path.string());
    }
    if (!S_ISREG(status.st_mode)) {
        throwFor(notRegularFileError(), "cannot read " + path.string() + ", " + kindOf(status.st_mode));
    }
    // A size equal to the bound passes. The kind is settled first because st_size bounds the
    // contents only for a regular file.
    if (static_cast<std::uintmax_t>(status.st_size) > maximumSize) {
        throwFor(std::make_error_code(std::errc::file_too_large),
                 "cannot read " + path.string() + ", larger than " + sizeDescription(maximumSize));
    }
}

// One byte past the bound tells a file that grew since it was looked at.
std::string readUpTo(int fd, const std::filesystem::path& path, std::size_t maximumSize) {
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) return contents;
        // A signal arrived before any byte was read, so the same read is simply tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throwLastError("cannot read " + path.string());
        contents.append(buffer, static_cast<std::size_t>(count));
        // Checked after each chunk, so `contents` overshoots the bound by at most one buffer,
        // 16384 bytes, before it is dropped.
        if (contents.size() > maximumSize) {
            throwFor(std::make_error_code(std::errc::file_too_large),
                     "cannot read " + path.string() + ", larger than " + sizeDescription(maximumSize));
        }
    }
}

}  // namespace

RegularFileContents readRegularFile(const std::filesystem::path& path, std::size_t maximumSize) {
    RegularFileContents read;
    if (::stat(path.c_str(), &read.status) != 0) throwLastError("cannot read " + path.string());
    requireRegularWithin(read.status, path, maximumSize);
    // Not blocking: a FIFO put in place since it was looked at opens at once and is then refused.
    const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) throwLastError("cannot read " + path.string());
    // Overwrites the first answer, so the status handed back describes the opened file even if the
    // path was replaced in between. Its size may still differ from that of `bytes` if the file
    // changes during the read.
    if (::fstat(fd.get(), &read.status) != 0) throwLastError("cannot read " + path.string());
    requireRegularWithin(read.status, path, maximumSize);
    read.bytes = readUpTo(fd.get(), path, maximumSize);
    return read;
}

std::error_code notRegularFileError() {
    // Error codes compare categories by address, so one static instance must serve every call. The
    // value 1 is nonzero because a code of 0 tests as no error.
    static const FileKindCategory category;
    return {1, category};
}

std::string sizeDescription(std::size_t bytes) {
    constexpr std::size_t kMebibyte = std::size_t{1} << 20;
    constexpr std::size_t kKibibyte = std::size_t{1} << 10;
    // Only exact multiples get a unit, so no bound is rounded: 4194304 gives "4 MiB", 1536 leaves
    // 512 over a KiB and gives "1536 bytes".
    if (bytes >= kMebibyte && bytes % kMebibyte == 0) return std::to_string(bytes / kMebibyte) + " MiB";
    if (bytes >= kKibibyte && bytes % kKibibyte == 0) return std::to_string(bytes / kKibibyte) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace vell
