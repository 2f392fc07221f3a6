/*
 * Turns inotify events from one or two folders into at most one callback per wake-up of the run
 * loop. The constructor adds the folder watches and then registers the descriptor with the loop,
 * whose handler drains the queue and matches events by watch descriptor and file name. That
 * handler holds a raw pointer to this object, so the destructor has to unregister it.
 */
#include "Platform/Defaults/DomainWatcher.h"

#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Files/LastError.h"

#include <sys/inotify.h>

#include <algorithm>

namespace vell {

namespace {

// Without IN_MODIFY, a file written in place is noticed when its writer closes it, not at each
// partial write.
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

}  // namespace

DomainWatcher::DomainWatcher(RunLoop& loop, const std::filesystem::path& file, std::function<void()> fileMayHaveChanged)
    : loop_(loop), fileMayHaveChanged_(std::move(fileMayHaveChanged)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (!inotify_) {
        throwLastError("cannot start watching preferences");
    }
    makePrivateFolder(file.parent_path());
    std::vector<std::filesystem::path> files{file};
    if (const std::filesystem::path behind = fileBehindLinks(file); behind != file) files.push_back(behind);
    for (const std::filesystem::path& watchedFile : files) {
        const std::filesystem::path folder = watchedFile.parent_path();
        // For a link and target in the same folder, inotify returns the same descriptor twice, and
        // the entries differ by name alone.
        const int descriptor = ::inotify_add_watch(inotify_.get(), folder.c_str(), kFileEvents);
        if (descriptor < 0) {
            throwLastError("cannot watch " + folder.string());
        }
        watched_.push_back({descriptor, watchedFile.filename().string()});
    }
    watch_ = loop_.watch(inotify_.get(), FdEvents::readable, [this](FdEvents) { readEvents(); });
}

DomainWatcher::~DomainWatcher() { loop_.unwatch(watch_); }

// An overflowed queue has lost events, the file's among them perhaps.
bool DomainWatcher::concerns(const inotify_event& event) const {
    if ((event.mask & IN_Q_OVERFLOW) != 0) return true;
    return event.len > 0 && std::any_of(watched_.begin(), watched_.end(), [&](const Watched& watched) {
               return watched.descriptor == event.wd && watched.fileName == event.name;
           });
}

void DomainWatcher::readEvents() {
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t length = ::read(inotify_.get(), buffer, sizeof buffer);
        // The descriptor is non-blocking, so an empty queue ends the loop with an error instead of
        // a wait.
        if (length <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            changed = changed || concerns(*event);
            // Records vary in length: len counts the name with its padding.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed) {
        fileMayHaveChanged_();
    }
}

}  // namespace vell
