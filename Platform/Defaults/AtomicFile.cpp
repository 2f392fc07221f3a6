#include "Platform/Defaults/AtomicFile.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>

namespace vell {

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside) : path_(beside.string() + ".XXXXXX") {
        fd_ = OwnedFd(::mkostemp(path_.data(), O_CLOEXEC));
        if (!fd_) {
            throwLastError("cannot create a temporary file beside " + beside.string());
        }
    }
    ~TemporaryFile() {
        if (!renamed_) {
            ::unlink(path_.c_str());
        }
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

}  // namespace

FileStamp replaceFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder = path.parent_path();
    makePrivateFolder(folder);
    TemporaryFile temporary(path);
    writeAll(temporary.fd(), contents);
    if (::fsync(temporary.fd()) != 0) {
        throwLastError("cannot flush a temporary file");
    }
    struct stat status {};
    if (::fstat(temporary.fd(), &status) != 0) {
        throwLastError("cannot inspect a temporary file");
    }
    temporary.renameTo(path);
    syncFolder(folder);
    return fileStampOf(status);
}

void makePrivateFolder(const std::filesystem::path& folder) {
    if (std::filesystem::create_directories(folder)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    }
}

}  // namespace vell
