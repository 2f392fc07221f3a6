#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vell {

// Tells, on a run loop, that a domain's file may have changed: written in place, replaced by a rename,
// deleted or moved away, by this process or any other. It watches the file's folder with inotify, since an
// atomic write puts a new file in place and a watch on the old one would go quiet.
//
// Create and destroy it on the loop's thread. Throws std::system_error when inotify is unavailable.
class DomainWatcher {
public:
    DomainWatcher(RunLoop& loop, const std::filesystem::path& file, std::function<void()> fileMayHaveChanged);
    ~DomainWatcher();
    DomainWatcher(const DomainWatcher&) = delete;
    DomainWatcher& operator=(const DomainWatcher&) = delete;

private:
    // Drains every pending event and reports once if any concerns the file.
    void readEvents();

    RunLoop& loop_;
    std::string fileName_;
    std::function<void()> fileMayHaveChanged_;
    OwnedFd inotify_;
    WatchId watch_ = 0;
};

}  // namespace vell
