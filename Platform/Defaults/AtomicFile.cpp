#include "Platform/Defaults/AtomicFile.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"
#include "Platform/Files/RegularFileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

namespace vell {

namespace {

constexpr std::string_view kTemporaryMarker = ".saving-";
// The characters mkostemp puts in place of "XXXXXX".
constexpr std::size_t kTemporarySuffixLength = 6;
// As many links as the kernel itself follows in one path.
constexpr int kMaximumLinks = 40;
// A cleaner takes a temporary file only in the moment between its creation and its lock, and only at a start.
constexpr int kMaximumTemporaryAttempts = 3;

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Removes the temporary file unless it was renamed into place. Its lock, held from the moment it has a name until
// the descriptor closes, tells a cleaner that its writer still lives.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside) {
        for (int attempt = 1; attempt <= kMaximumTemporaryAttempts; ++attempt) {
            create(beside);
            if (stillNamed()) return;
        }
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                "cannot keep a temporary file beside " + beside.string());
    }
    ~TemporaryFile() {
        if (!renamed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_.get(); }

    void renameTo(const std::filesystem::path& destination) {
        if (::rename(path_.c_str(), destination.c_str()) != 0) {
            throwLastError("cannot move the new contents into " + destination.string());
        }
        renamed_ = true;
    }

private:
    void create(const std::filesystem::path& beside) {
        path_ = beside.string() + std::string(kTemporaryMarker) + std::string(kTemporarySuffixLength, 'X');
        fd_ = OwnedFd(::mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) throwLastError("cannot create a temporary file beside " + beside.string());
        while (::flock(fd_.get(), LOCK_EX) != 0) {
            if (errno != EINTR) throwLastError("cannot lock a temporary file beside " + beside.string());
        }
    }

    // A cleaner may have taken the file for a leftover between its creation and its lock.
    bool stillNamed() const {
        struct stat opened {};
        struct stat named {};
        return ::fstat(fd_.get(), &opened) == 0 && ::stat(path_.c_str(), &named) == 0 && sameFile(opened, named);
    }

    std::string path_;
    OwnedFd fd_;
    bool renamed_ = false;
};

void writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            throwLastError("cannot write a temporary file");
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Makes the rename itself survive a power loss. Best effort: the new contents are in place either way.
void syncFolder(const std::filesystem::path& folder) {
    const OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

// The file a path leads to through its symbolic links; the path itself when it names nothing yet.
std::filesystem::path followedLinks(std::filesystem::path path) {
    for (int links = 0; links <= kMaximumLinks; ++links) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) return path;
        path = (path.parent_path() / target).lexically_normal();
    }
    throw std::system_error(std::make_error_code(std::errc::too_many_symbolic_link_levels),
                            "cannot replace " + path.string());
}

// What stands at the path, when anything does, must be a regular file: a rename over anything else would put
// the settings where a folder, FIFO or device was.
void requireReplaceable(const std::filesystem::path& target) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        throw std::system_error(std::make_error_code(std::errc::is_a_directory), "cannot replace " + target.string());
    }
    if (!S_ISREG(status.st_mode)) throw std::system_error(notRegularFileError(), "cannot replace " + target.string());
}

bool isTemporaryName(std::string_view name, std::string_view ofFile) {
    const std::size_t marker = name.rfind(kTemporaryMarker);
    if (marker == std::string_view::npos || marker == 0) return false;
    if (!ofFile.empty() && name.substr(0, marker) != ofFile) return false;
    const std::string_view suffix = name.substr(marker + kTemporaryMarker.size());
    return suffix.size() == kTemporarySuffixLength && std::ranges::all_of(suffix, [](char character) {
               return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'z') ||
                      (character >= 'A' && character <= 'Z');
           });
}

// Only a regular file whose lock is free: a writer that still lives holds it.
bool removeIfAbandoned(const std::filesystem::path& candidate) {
    const OwnedFd fd(::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    struct stat named {};
    if (::lstat(candidate.c_str(), &named) != 0 || !sameFile(opened, named)) return false;
    return ::unlink(candidate.c_str()) == 0;
}

std::size_t removeTemporaries(const std::filesystem::path& folder, std::string_view ofFile) {
    std::size_t removed = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (isTemporaryName(name, ofFile) && removeIfAbandoned(entry->path())) ++removed;
    }
    return removed;
}

}  // namespace

FileStamp replaceFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path target = followedLinks(path);
    requireReplaceable(target);
    const std::filesystem::path folder = target.parent_path();
    makePrivateFolder(folder);
    TemporaryFile temporary(target);
    writeAll(temporary.fd(), contents);
    if (::fsync(temporary.fd()) != 0) {
        throwLastError("cannot flush a temporary file");
    }
    struct stat status {};
    if (::fstat(temporary.fd(), &status) != 0) {
        throwLastError("cannot inspect a temporary file");
    }
    temporary.renameTo(target);
    syncFolder(folder);
    return fileStampOf(status);
}

std::size_t removeInterruptedWrites(const std::filesystem::path& file) {
    const std::filesystem::path target = fileBehindLinks(file);
    return removeTemporaries(target.parent_path(), target.filename().string());
}

std::size_t removeInterruptedWritesIn(const std::filesystem::path& folder) { return removeTemporaries(folder, {}); }

std::filesystem::path fileBehindLinks(const std::filesystem::path& path) {
    try {
        return followedLinks(path);
    } catch (const std::system_error&) {
        return path;
    }
}

void makePrivateFolder(const std::filesystem::path& folder) {
    if (std::filesystem::create_directories(folder)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
}

}  // namespace vell
