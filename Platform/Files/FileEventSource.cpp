#include "Platform/Files/FileEventSource.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vell {

namespace {

// Writes, attribute and link-count changes (a rename over the file drops its link), deletion and moves.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

std::unique_ptr<FileEventSource> FileEventSource::open(RunLoop& loop, const std::filesystem::path& file,
                                                       std::function<void()> fileChanged) {
    // Opened as a place only: a source never reads its file, and a FIFO or a device put there must not make the open
    // wait for a writer or act on the device. The watch still needs leave to read the file.
    OwnedFd opened(::open(file.c_str(), O_PATH | O_CLOEXEC));
    if (!opened) return nullptr;
    OwnedFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify || ::inotify_add_watch(inotify.get(), file.c_str(), kFileEvents) < 0) return nullptr;
    return std::unique_ptr<FileEventSource>(
        new FileEventSource(loop, file, std::move(opened), std::move(inotify), std::move(fileChanged)));
}

FileEventSource::FileEventSource(RunLoop& loop, std::filesystem::path path, OwnedFd file, OwnedFd inotify,
                                 std::function<void()> fileChanged)
    : loop_(loop), path_(std::move(path)), file_(std::move(file)), inotify_(std::move(inotify)),
      fileChanged_(std::move(fileChanged)) {
    watch_ = loop_.watch(inotify_.get(), FdEvents::readable, [this](FdEvents) { readEvents(); });
}

FileEventSource::~FileEventSource() { loop_.unwatch(watch_); }

bool FileEventSource::isReplaced() const {
    struct stat opened {};
    struct stat named {};
    if (::fstat(file_.get(), &opened) != 0 || ::stat(path_.c_str(), &named) != 0) return true;
    return opened.st_dev != named.st_dev || opened.st_ino != named.st_ino;
}

// Drains every pending event and reports once. The report may destroy this source, so it runs on a copy of the
// handler and touches nothing of the source after it.
void FileEventSource::readEvents() {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    while (::read(inotify_.get(), buffer, sizeof buffer) > 0) any = true;
    if (!any) return;
    const auto fileChanged = fileChanged_;
    fileChanged();
}

}  // namespace vell
