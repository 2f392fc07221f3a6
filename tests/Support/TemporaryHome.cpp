#include "tests/Support/TemporaryHome.h"

#include <cstdlib>
#include <stdexcept>

namespace vell::test {

namespace fs = std::filesystem;

fs::path makeTemporaryFolder(const std::string& purpose) {
    std::string pattern = (fs::temp_directory_path() / ("vell-" + purpose + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    return fs::canonical(pattern);
}

namespace {

std::optional<std::string> environmentValue(const std::string& name) {
    if (const char* value = std::getenv(name.c_str())) return value;
    return std::nullopt;
}

void applyEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

TemporaryHome::TemporaryHome(const std::string& purpose) : root_(makeTemporaryFolder(purpose)) {
    setEnvironment("HOME", (root_ / "home").string());
    setEnvironment("XDG_CONFIG_HOME", (root_ / "config").string());
    setEnvironment("XDG_DATA_HOME", (root_ / "data").string());
    setEnvironment("XDG_STATE_HOME", (root_ / "state").string());
    setEnvironment("XDG_CACHE_HOME", (root_ / "cache").string());
}

TemporaryHome::~TemporaryHome() {
    for (const auto& [name, value] : savedEnvironment_) applyEnvironment(name, value);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void TemporaryHome::setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    savedEnvironment_.try_emplace(name, environmentValue(name));
    applyEnvironment(name, value);
}

}  // namespace vell::test
