#include <dirent.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

// Prints what it was left holding: "stdin <what descriptor 0 reads>", then one line per open descriptor, the
// listing's own left out.
int main() {
    std::array<char, 4096> target{};
    const ssize_t length = ::readlink("/proc/self/fd/0", target.data(), target.size() - 1);
    std::printf("stdin %s\n", length < 0 ? "(closed)" : target.data());
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing) return 1;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        if (fd != ::dirfd(listing)) std::printf("%d\n", fd);
    }
    ::closedir(listing);
    return 0;
}
