#include "Platform/Security/LoadedCode.h"

#include "Platform/Files/OwnedFd.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace vell {

namespace fs = std::filesystem;

namespace {

// A process maps a few thousand regions at most; its map's text is far below this.
constexpr std::size_t kMaxMemoryMapBytes = 16 * 1024 * 1024;

constexpr std::array<std::string_view, 8> kSystemLibraryFolders = {
    "/lib/", "/lib32/", "/lib64/", "/libx32/", "/usr/lib/", "/usr/lib32/", "/usr/lib64/", "/usr/libx32/",
};

// What the kernel adds to the name of a file removed since it was mapped.
constexpr std::string_view kDeletedSuffix = " (deleted)";

bool isInsideBundle(std::string_view file, const fs::path& bundle) {
    const std::string folder = bundle.string() + "/";
    return bundle.is_absolute() && file.starts_with(folder);
}

bool isSystemLibrary(std::string_view file) {
    return std::any_of(kSystemLibraryFolders.begin(), kSystemLibraryFolders.end(),
                       [file](std::string_view folder) { return file.starts_with(folder); });
}

// The kernel names mapped files by their place; a name that climbs out of a folder is not one it wrote.
bool climbs(std::string_view file) { return file.find("/../") != std::string_view::npos || file.ends_with("/.."); }

// "start-end perms offset device inode   file": the permissions and the file of one line (the file may hold blanks;
// the kernel writes a line break in a name as "\012"). None for a line that maps no file.
struct Mapping {
    std::string_view permissions;
    std::string_view file;
};

std::optional<Mapping> mappingOf(std::string_view line) {
    std::size_t at = 0;
    const auto nextField = [&]() -> std::string_view {
        while (at < line.size() && line[at] == ' ') ++at;
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ') ++at;
        return line.substr(start, at - start);
    };
    nextField();
    const std::string_view permissions = nextField();
    for (int field = 0; field < 3; ++field) nextField();
    while (at < line.size() && line[at] == ' ') ++at;
    const std::string_view file = line.substr(at);
    if (!file.starts_with('/')) return std::nullopt;
    return Mapping{permissions, file};
}

}  // namespace

std::optional<std::string> readProcessMemoryMap(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    const auto path = "/proc/" + std::to_string(pid) + "/maps";
    const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    std::string text;
    std::array<char, 65536> chunk{};
    for (;;) {
        const auto count = ::read(file.get(), chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return text;
        text.append(chunk.data(), static_cast<std::size_t>(count));
        if (text.size() > kMaxMemoryMapBytes) return std::nullopt;
    }
}

std::optional<std::string> codeFromOutside(std::string_view memoryMap, const fs::path& bundle) {
    while (!memoryMap.empty()) {
        const std::size_t end = std::min(memoryMap.find('\n'), memoryMap.size());
        const auto mapping = mappingOf(memoryMap.substr(0, end));
        memoryMap.remove_prefix(std::min(end + 1, memoryMap.size()));
        if (!mapping || mapping->permissions.find('x') == std::string_view::npos) continue;
        std::string_view file = mapping->file;
        if (file.ends_with(kDeletedSuffix)) file.remove_suffix(kDeletedSuffix.size());
        if (climbs(file) || (!isSystemLibrary(file) && !isInsideBundle(file, bundle))) return std::string(mapping->file);
    }
    return std::nullopt;
}

}  // namespace vell
