#include "Platform/Process/LoaderEnvironment.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace vell {

namespace {

constexpr std::array<const char*, 3> kLoaderVariables = {"LD_PRELOAD", "LD_LIBRARY_PATH", "LD_AUDIT"};

}  // namespace

std::vector<std::string> loaderVariablesInEffect() {
    std::vector<std::string> inEffect;
    for (const char* name : kLoaderVariables) {
        const char* value = std::getenv(name);
        if (!value) continue;
        if (*value == '\0') {
            ::unsetenv(name);
        } else {
            inEffect.emplace_back(name);
        }
    }
    return inEffect;
}

void restartWithoutLoaderVariables(char** argv) {
    for (const char* name : kLoaderVariables) ::unsetenv(name);
    // The kernel's own name of the running file: no path that another can point elsewhere meanwhile.
    ::execve("/proc/self/exe", argv, environ);
}

}  // namespace vell
