#include "tests/Support/TemporaryHome.h"

namespace vell::test {

TemporaryHome::TemporaryHome(const std::string& purpose) : root_(purpose) {
    setEnvironment("HOME", (root() / "home").string());
    setEnvironment("XDG_CONFIG_HOME", (root() / "config").string());
    setEnvironment("XDG_DATA_HOME", (root() / "data").string());
    setEnvironment("XDG_STATE_HOME", (root() / "state").string());
    setEnvironment("XDG_CACHE_HOME", (root() / "cache").string());
}

TemporaryHome::~TemporaryHome() {
    // Last set, first put back: a variable set twice ends as it was before the first.
    while (!environment_.empty()) environment_.pop_back();
}

void TemporaryHome::setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    environment_.push_back(std::make_unique<ScopedEnvironmentVariable>(name, value));
}

}  // namespace vell::test
