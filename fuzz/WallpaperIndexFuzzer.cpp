// The wallpaper store's index as another program leaves it, and what it does to it afterwards: whatever lies at
// the index's place (a file, a folder, a FIFO, links, a file nobody may read, nothing) the monitor starts without
// waiting, never reading it; nothing is reported before something changes, and a stopped monitor watches nothing. The first byte chooses what lies there, each further byte one change.
#include "Vell/MenuBar/WallpaperChangeMonitor.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace vell;

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path made = fuzz::fuzzPreferences().parent_path() / "wallpaper";
    return made;
}

void writeFile(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Without waiting, as a FIFO with no reader would have a writer wait.
void append(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const auto written = ::write(fd, "more", 4);
    ::close(fd);
}

void lay(std::uint8_t kind, const fs::path& index) {
    const fs::path other = folder() / "other";
    switch (kind % 8) {
        case 0: writeFile(index, "<plist/>"); break;
        case 1: fs::create_directory(index); break;
        case 2: ::mkfifo(index.c_str(), 0600); break;
        case 3: writeFile(other, "x"); fs::create_symlink(other, index); break;
        case 4: fs::create_symlink(folder() / "nowhere", index); break;
        case 5: ::mkfifo(other.c_str(), 0600); fs::create_symlink(other, index); break;
        case 6: writeFile(index, "x"); ::chmod(index.c_str(), 0); break;
        default: break;  // nothing there
    }
}

void change(std::uint8_t what, const fs::path& index) {
    std::error_code ignored;
    const fs::path replacement = folder() / "replacement";
    switch (what % 6) {
        case 0: append(index); break;
        case 1: writeFile(replacement, "<plist/>"); fs::rename(replacement, index, ignored); break;
        case 2: fs::remove_all(index, ignored); break;
        case 3: ::chmod(index.c_str(), 0600); break;
        case 4: ::truncate(index.c_str(), 0); break;
        default: fs::remove_all(index, ignored); ::mkfifo(index.c_str(), 0600); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::error_code ignored;
    fs::remove_all(folder(), ignored);
    fs::create_directories(folder());
    const fs::path index = folder() / "Index.plist";
    lay(data[0], index);

    int reports = 0;
    {
        WallpaperChangeMonitor monitor(index, Duration::zero());
        monitor.onChange = [&reports] { ++reports; };
        monitor.start();
        fuzz::mainLoop().runUntilIdle();
        for (std::size_t at = 1; at < size; ++at) {
            change(data[at], index);
            fuzz::mainLoop().runUntilIdle();
        }
        fuzz::require(size > 1 || reports == 0, "nothing is reported before something changes");
        monitor.stop();
        fuzz::require(monitor.fileDescriptor() == -1, "a stopped monitor watches nothing");
    }
    fuzz::mainLoop().runUntilIdle();
    return 0;
}
