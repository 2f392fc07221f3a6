#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct inotify_event;

namespace vell {

// Tells, on a run loop, that a domain's file may have changed: written in place, replaced by a rename,
// deleted or moved away, by this process or any other. It watches the file's folder with inotify, since an
// atomic write puts a new file in place and a watch on the old one would go quiet; for a file that is a symbolic
// link, the folder of the file it leads to as well, where writes through the link put the new file.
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

    // A watched folder's descriptor, and the name in it that is the file.
    struct Watched {
        int descriptor = -1;
        std::string fileName;
    };
    bool concerns(const inotify_event& event) const;

    RunLoop& loop_;
    std::vector<Watched> watched_;
    std::function<void()> fileMayHaveChanged_;
    OwnedFd inotify_;
    WatchId watch_ = 0;
};

}  // namespace vell
