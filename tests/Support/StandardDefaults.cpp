#include "tests/Support/StandardDefaults.h"

#include "Platform/Defaults/PreferencesLocation.h"
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>

namespace vell::test {
namespace {

// Never removed before the program ends: the standard domain's file lives in it for the rest of the process.
const std::filesystem::path& standardConfigHome() {
    static auto* const folder = new TemporaryFolder("standard-defaults");
    return folder->path();
}

}  // namespace

// The variable moves before the standard instance is first made, so that its file is in the process's own folder.
FreshStandardDefaults::FreshStandardDefaults()
    : configHome_("XDG_CONFIG_HOME", standardConfigHome().string()), defaults_(UserDefaults::standard()) {
    empty();
}

// The standard instance outlives the test, so its domain goes through it; the files of the domains other
// instances kept in earlier tests go with the rest of the folder.
void FreshStandardDefaults::empty() const {
    defaults_.removeDomain();
    const std::filesystem::path standardFile = preferencesFilePath(defaults_.domain());
    const std::filesystem::path folder = preferencesDirectory();
    if (!std::filesystem::exists(folder)) return;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.path().string().starts_with(standardFile.string())) std::filesystem::remove_all(entry.path());
    }
}

}  // namespace vell::test
