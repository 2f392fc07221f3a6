/*
 * Picks the user's runtime folder from the environment or a /tmp path named by the effective user
 * id, and retries work in a shared folder that may vanish between being made and being used.
 */
#include "Platform/Files/RuntimeFolder.h"

#include "Platform/Files/UserFolders.h"

#include <unistd.h>

#include <string>

namespace vell {

namespace {

// Each race lost means another process emptied and removed the folder in the moment between; a handful is plenty.
constexpr int kAttemptsWhileTheFolderGoes = 5;

std::filesystem::path standInRuntimeDirectory() { return "/tmp/vell-" + std::to_string(::geteuid()); }

}  // namespace

std::filesystem::path userRuntimeDirectory() {
    return absoluteEnvironmentPath("XDG_RUNTIME_DIR").value_or(standInRuntimeDirectory());
}

bool isStandInRuntimeDirectory(const std::filesystem::path& folder) {
    return folder.lexically_normal() == standInRuntimeDirectory();
}

void removeFolderIfEmpty(const std::filesystem::path& folder) noexcept { ::rmdir(folder.c_str()); }

void inSharedFolder(const std::filesystem::path& folder, const std::function<void()>& make,
                    const std::function<void()>& use) {
    for (int attempt = 1;; ++attempt) {
        make();
        try {
            use();
            return;
        } catch (...) {
            std::error_code unreadable;
            // A folder that still exists means `use` failed for another reason, so its exception
            // goes on at once. An existence check that itself fails counts as gone and allows
            // another attempt.
            if (attempt == kAttemptsWhileTheFolderGoes || std::filesystem::exists(folder, unreadable)) throw;
        }
    }
}

}  // namespace vell
