#include "Platform/Defaults/DomainWatcher.h"

#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Files/LastError.h"

#include <sys/inotify.h>

namespace vell {

namespace {

constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// An overflowed queue has lost events, the file's among them perhaps.
bool concerns(const inotify_event& event, const std::string& fileName) {
    return (event.mask & IN_Q_OVERFLOW) != 0 || (event.len > 0 && fileName == event.name);
}

}  // namespace

DomainWatcher::DomainWatcher(RunLoop& loop, const std::filesystem::path& file, std::function<void()> fileMayHaveChanged)
    : loop_(loop), fileName_(file.filename().string()), fileMayHaveChanged_(std::move(fileMayHaveChanged)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!inotify_) {
        throwLastError("cannot start watching preferences");
    }
    const std::filesystem::path folder = file.parent_path();
    makePrivateFolder(folder);
    if (::inotify_add_watch(inotify_.get(), folder.c_str(), kFileEvents) < 0) {
        throwLastError("cannot watch " + folder.string());
    }
    watch_ = loop_.watch(inotify_.get(), FdEvents::readable, [this](FdEvents) { readEvents(); });
}

DomainWatcher::~DomainWatcher() { loop_.unwatch(watch_); }

void DomainWatcher::readEvents() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            changed = changed || concerns(*event, fileName_);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed) {
        fileMayHaveChanged_();
    }
}

}  // namespace vell
