#include "Platform/Files/BoundedFileRead.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {

std::string readFileAtMost(const std::filesystem::path& file, std::size_t limit) {
    // Without blocking, the open of a FIFO that has no writer returns at once.
    const OwnedFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) throwLastError("cannot open " + file.string());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) throwLastError("cannot inspect " + file.string());
    if (!S_ISREG(status.st_mode)) throw NotARegularFileError(file.string() + " is not a regular file");
    const auto tooLarge = [&] {
        return FileTooLargeError(file.string() + " is larger than " + std::to_string(limit) + " bytes");
    };
    if (static_cast<unsigned long long>(status.st_size) > limit) throw tooLarge();
    // Room for what the file holds now and one byte more, which tells a file that grew meanwhile; more room, up
    // to one byte past the limit, while it goes on growing.
    std::string contents(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t read = 0;
    while (true) {
        if (read == contents.size()) {
            if (read > limit) break;
            contents.resize(std::min(limit + 1, 2 * read));
        }
        const ssize_t got = ::read(fd.get(), contents.data() + read, contents.size() - read);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throwLastError("cannot read " + file.string());
        if (got == 0) break;
        read += static_cast<std::size_t>(got);
    }
    if (read > limit) throw tooLarge();
    contents.resize(read);
    return contents;
}

}  // namespace vell
