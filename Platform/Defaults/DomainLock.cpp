/*
 * Opens or creates a lock file beside the domain's file and blocks until flock grants it
 * exclusively.
 */
#include "Platform/Defaults/DomainLock.h"

#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Files/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace vell {

DomainLock::DomainLock(const std::filesystem::path& domainFile) {
    makePrivateFolder(domainFile.parent_path());
    const std::string path = domainFile.string() + ".lock";
    file_ = OwnedFd(::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!file_) throwLastError("cannot open " + path);
    // Each instance locks its own open file, so threads of one process also exclude each other.
    while (::flock(file_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) throwLastError("cannot lock " + path);
    }
}

}  // namespace vell
