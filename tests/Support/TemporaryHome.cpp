#include "tests/Support/TemporaryHome.h"

#include <cstdlib>

namespace vell::test {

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

TemporaryHome::TemporaryHome(const std::string& purpose) : root_(purpose) {
    setEnvironment("HOME", (root() / "home").string());
    setEnvironment("XDG_CONFIG_HOME", (root() / "config").string());
    setEnvironment("XDG_DATA_HOME", (root() / "data").string());
    setEnvironment("XDG_STATE_HOME", (root() / "state").string());
    setEnvironment("XDG_CACHE_HOME", (root() / "cache").string());
}

TemporaryHome::~TemporaryHome() {
    for (const auto& [name, value] : savedEnvironment_) applyEnvironment(name, value);
}

void TemporaryHome::setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    savedEnvironment_.try_emplace(name, environmentValue(name));
    applyEnvironment(name, value);
}

}  // namespace vell::test
