/*
 * Starts child programs through posix_spawn and reads this process's own environment into a map.
 * spawnChild lifts the two output descriptors clear of 0 to 2, records the descriptor actions and
 * group attributes, builds the argument and environment vectors, and spawns with all of them
 * together. A system call that fails becomes a std::system_error, and the local objects release
 * what was set up until then.
 */
#include "Platform/Process/Spawn.h"

#include "Platform/Files/OwnedFd.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace vell {

namespace {

[[noreturn]] void throwSpawnFailure(int code) { throw std::system_error(code, std::generic_category()); }

// The posix_spawn family returns its error code instead of reporting it in errno, so the result
// itself is what gets thrown.
void succeedOrThrow(int result) {
    if (result != 0) throwSpawnFailure(result);
}

// A copy of `fd` above the standard descriptors, so that duplicating it onto 1 or 2 neither clobbers the other
// output's source first nor leaves a descriptor that was already 1 or 2 marked close-on-exec.
OwnedFd copyAboveStandardDescriptors(int fd) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (copy < 0) throwSpawnFailure(errno);
    return OwnedFd(copy);
}

// NUL-terminated words and the null-ended vector of pointers into them that exec takes.
class WordVector {
public:
    void add(std::string word) { words_.push_back(std::move(word)); }
    // Builds the pointers afresh from the finished words. A later add may move the strings, short
    // ones together with their characters, so the result holds only until then.
    char* const* pointers() {
        pointers_.clear();
        for (std::string& word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
};

struct FileActions {
    // A throw here skips the destructor, so destroy runs only on initialised actions.
    FileActions() { succeedOrThrow(posix_spawn_file_actions_init(&actions)); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t actions;
};

struct SpawnAttributes {
    SpawnAttributes() { succeedOrThrow(posix_spawnattr_init(&attributes)); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t attributes;
};

}  // namespace

ProcessEnvironment currentProcessEnvironment() {
    ProcessEnvironment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c". Of two entries
        // with one name, emplace keeps the first.
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

pid_t spawnChild(const SpawnRequest& request) {
    if (!request.executable.is_absolute()) throwSpawnFailure(EINVAL);
    const OwnedFd output = copyAboveStandardDescriptors(request.standardOutput);
    const OwnedFd error = copyAboveStandardDescriptors(request.standardError);

    FileActions files;
    succeedOrThrow(posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    succeedOrThrow(posix_spawn_file_actions_adddup2(&files.actions, output.get(), STDOUT_FILENO));
    succeedOrThrow(posix_spawn_file_actions_adddup2(&files.actions, error.get(), STDERR_FILENO));
    // Must come last: it closes the very copies that the two dup2 actions before it read from.
    succeedOrThrow(posix_spawn_file_actions_addclosefrom_np(&files.actions, STDERR_FILENO + 1));

    SpawnAttributes attributes;
    if (request.grouping == ChildGrouping::newSession) {
        succeedOrThrow(posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETSID));
    } else {
        // Group 0 stands for the child's own identifier, so the child leads a new group.
        succeedOrThrow(posix_spawnattr_setpgroup(&attributes.attributes, 0));
        succeedOrThrow(posix_spawnattr_setflags(&attributes.attributes, POSIX_SPAWN_SETPGROUP));
    }

    const std::string path = request.executable.string();
    WordVector arguments;
    arguments.add(path);
    for (const std::string& argument : request.arguments) arguments.add(argument);
    WordVector environment;
    for (const auto& [name, value] : request.environment) environment.add(name + "=" + value);

    pid_t pid = -1;
    // Both copies must still be open here, since the recorded actions name them by number.
    succeedOrThrow(posix_spawn(&pid, path.c_str(), &files.actions, &attributes.attributes, arguments.pointers(),
                               environment.pointers()));
    return pid;
}

}  // namespace vell
