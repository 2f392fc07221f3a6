/*
 * Makes one temporary home for the process on the first call and hands each later caller the same
 * Preferences path inside it.
 */
#include "fuzz/Support/FuzzHome.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace vell::fuzz {

namespace {

std::filesystem::path makeHome() {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // A string that can be written to, because mkdtemp puts the name it picked over the six X's in
    // place.
    std::string pattern = (base / "vell-fuzz-XXXXXX").string();
    const std::filesystem::path home = ::mkdtemp(pattern.data());
    ::setenv("HOME", home.c_str(), 1);
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                           std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"}}) {
        ::setenv(variable, (home / folder).c_str(), 1);
    }
    return home;
}

}  // namespace

const std::filesystem::path& fuzzPreferences() {
    static const std::filesystem::path preferences = makeHome() / "config" / "Vell" / "Preferences";
    return preferences;
}

void clearPreferences() {
    // A removal that fails does not throw; the folder itself goes too, so whoever writes next has
    // to create it.
    std::error_code ignored;
    std::filesystem::remove_all(fuzzPreferences(), ignored);
}

}  // namespace vell::fuzz
