#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vell {

// A child's environment, one value per name.
using ProcessEnvironment = std::map<std::string, std::string>;

// This process's own environment, as a child inherits it.
ProcessEnvironment currentProcessEnvironment();

// Where a new child stands among the process groups: at the head of a group of its own, or of a session of its
// own (and so of a group too, away from any controlling terminal).
enum class ChildGrouping { newProcessGroup, newSession };

struct SpawnRequest {
    // An absolute path, used as it is: no shell and no search of PATH.
    std::filesystem::path executable;
    // Passed as they are, after the executable's path as the first word.
    std::vector<std::string> arguments;
    ProcessEnvironment environment;
    // Descriptors of this process that become the child's standard output and error.
    int standardOutput = -1;
    int standardError = -1;
    ChildGrouping grouping = ChildGrouping::newProcessGroup;
};

// Starts the child and answers its process identifier, which is also its group's. Its standard input reads
// /dev/null and it holds no descriptor of this process beyond 0 to 2, whatever their close-on-exec marks.
// Throws std::system_error in the generic (POSIX) category with the failing call's code: EINVAL for a relative
// path, ENOENT or EACCES for a program that is missing or may not be executed.
pid_t spawnChild(const SpawnRequest& request);

}  // namespace vell
