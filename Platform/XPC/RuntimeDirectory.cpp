/*
 * Chooses the directory for the services' files, makes it when missing, and checks what really
 * stands there before giving out its path.
 */
#include "Platform/XPC/RuntimeDirectory.h"

#include "Platform/Files/RuntimeFolder.h"
#include "Platform/XPC/XPCError.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vell::xpc {

namespace fs = std::filesystem;

namespace {

// The platform's runtime folder is every program's; its stand-in is the user's own for Vell already.
fs::path chosenDirectory() {
    const fs::path runtime = userRuntimeDirectory();
    return isStandInRuntimeDirectory(runtime) ? runtime : runtime / "vell";
}

[[noreturn]] void refuse(const fs::path& directory, const std::string& why) {
    throw XPCError(XPCError::Code::unsafeRuntimeDirectory, directory.string() + " " + why);
}

}  // namespace

fs::path runtimeDirectory() {
    const auto directory = chosenDirectory();
    // A directory that exists already is no error here, but has to pass the same checks as a new
    // one.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) refuse(directory, std::strerror(errno));
    struct stat status {};
    // lstat does not follow a link, so a link to a directory fails the next check.
    if (::lstat(directory.c_str(), &status) != 0) refuse(directory, std::strerror(errno));
    if (!S_ISDIR(status.st_mode)) refuse(directory, "is not a directory");
    if (status.st_uid != ::geteuid()) refuse(directory, "belongs to another user");
    // The mask takes in the set-id and sticky bits, so 01700 is refused just as 0750 is.
    if ((status.st_mode & 07777) != 0700) refuse(directory, "is open to other users");
    return directory;
}

}  // namespace vell::xpc
