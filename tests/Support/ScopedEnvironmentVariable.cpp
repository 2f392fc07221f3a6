/*
 * Saves a variable's value, applies another and restores the first through the same helper, where
 * an empty optional means unset. A variable that was set to an empty string therefore comes back
 * set.
 */
#include "tests/Support/ScopedEnvironmentVariable.h"

#include <cstdlib>
#include <utility>

namespace vell::test {

namespace {

void applyEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Copied before the change, which may invalidate getenv's pointer.
    if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
    applyEnvironment(name_, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() { applyEnvironment(name_, previous_); }

}  // namespace vell::test
