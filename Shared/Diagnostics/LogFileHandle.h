#pragma once

#include "Platform/Files/OwnedFd.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vell {

// An open log file, write-only and appending; closes its descriptor when released.
class LogFileHandle {
public:
    // Opens (creating with mode 0600 when missing) the file `name` of `folder`, relative to a descriptor of the
    // folder and without following a symbolic link at either's last component, so that nothing swapped in
    // after the caller chose the path can redirect the writes. Throws std::system_error with the errno.
    static std::unique_ptr<LogFileHandle> openAppending(const std::filesystem::path& folder, const std::string& name);

    explicit LogFileHandle(OwnedFd descriptor) : descriptor_(std::move(descriptor)) {}

    // Writes all of `bytes`; a failed write (a full disk) gives up on that text silently, so logging never
    // fails its callers.
    void write(std::string_view bytes);

    // The file's size from its descriptor's status; none when the status cannot be read.
    std::optional<std::uint64_t> size() const;

private:
    OwnedFd descriptor_;
};

}  // namespace vell
