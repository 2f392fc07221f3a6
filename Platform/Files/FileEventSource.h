#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Files/OwnedFd.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace vell {

// Tells, on a run loop, that one file was written, had its attributes or links changed, or was deleted or
// moved, as the system's file-system object source does for an open file. It follows the file it opened: once
// the path names another file (a replacement put in place by a rename) or none, `isReplaced` says so and the
// source hears nothing of the new one. Create and destroy it on the loop's thread, from its own handler too.
class FileEventSource {
public:
    // None when the file cannot be opened or watched. Whatever lies at the path, the open never waits.
    static std::unique_ptr<FileEventSource> open(RunLoop& loop, const std::filesystem::path& file,
                                                 std::function<void()> fileChanged);
    ~FileEventSource();
    FileEventSource(const FileEventSource&) = delete;
    FileEventSource& operator=(const FileEventSource&) = delete;

    // The descriptor of the opened file, which names it without giving leave to read it.
    int fileDescriptor() const { return file_.get(); }
    // Whether the path no longer names the opened file.
    bool isReplaced() const;

private:
    FileEventSource(RunLoop& loop, std::filesystem::path path, OwnedFd file, OwnedFd inotify,
                    std::function<void()> fileChanged);
    void readEvents();

    RunLoop& loop_;
    const std::filesystem::path path_;
    OwnedFd file_;
    OwnedFd inotify_;
    std::function<void()> fileChanged_;
    WatchId watch_ = 0;
};

}  // namespace vell
