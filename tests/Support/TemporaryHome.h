#pragma once

#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// Points HOME and the XDG folders at a fresh temporary folder while it lives, then puts the environment back
// and removes the folder. The folder's own path is canonical, so it compares equal to resolved paths.
class TemporaryHome {
public:
    explicit TemporaryHome(const std::string& purpose);
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const std::filesystem::path& root() const { return root_.path(); }

    // Sets (or, with no value, unsets) a variable until the home goes away.
    void setEnvironment(const std::string& name, const std::optional<std::string>& value);

private:
    TemporaryFolder root_;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> environment_;
};

}  // namespace vell::test
