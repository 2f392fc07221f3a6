#pragma once

#include <filesystem>
#include <functional>

namespace vell {

// The user's runtime folder, where the simulated Mac and the services keep their sockets and locks while they run:
// $XDG_RUNTIME_DIR when it is absolute, else the stand-in for it, /tmp/vell-<uid>, a folder of the user's own.
// Read from the environment on every call.
std::filesystem::path userRuntimeDirectory();

// Whether `folder` is the stand-in, which no session makes or removes: whoever needs it makes it (mode 0700), and
// whoever leaves it empty removes it.
bool isStandInRuntimeDirectory(const std::filesystem::path& folder);

// Removes `folder` when it is empty; one that another process still keeps something in stays. Never throws.
void removeFolderIfEmpty(const std::filesystem::path& folder) noexcept;

// Runs `use`, which makes something in `folder`, after `make` has made the folder; both again while `use` fails
// with the folder gone, a few times at most: a process that leaves a shared folder empty removes it, possibly
// between the two. What `use` last threw is thrown.
void inSharedFolder(const std::filesystem::path& folder, const std::function<void()>& make,
                    const std::function<void()>& use);

}  // namespace vell
