#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vell::test {

// Points HOME and the XDG folders at a fresh temporary folder for the length of a test and gives the test's
// thread a run loop, so that user-defaults instances made in the test watch their files.
class PreferencesFixture : public ::testing::Test {
protected:
    PreferencesFixture();
    ~PreferencesFixture() override;

    // $XDG_CONFIG_HOME/Vell/Preferences of the test.
    std::filesystem::path preferences() const;

    void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
        home_.setEnvironment(name, value);
    }

    // Runs the loop, waiting for real I/O, until the condition holds. Fails the test instead of hanging when
    // nothing arrives within a generous real-time limit.
    void runLoopUntil(const std::function<bool()>& condition);

private:
    TemporaryHome home_{"defaults"};

protected:
    const std::filesystem::path root = home_.root();
    RunLoop loop;
};

}  // namespace vell::test
