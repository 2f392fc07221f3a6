#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "tests/Support/ScopedEnvironmentVariable.h"

namespace vell::test {

// The application's standard settings domain for one test, with no settings. Code under test reaches one instance
// of that domain made on first use for the whole process, whose file stays where it was first made: in a settings
// folder of the process's own, kept until the program ends. While this lives the process keeps its settings
// (XDG_CONFIG_HOME) in that folder, emptied, so that the `defaults` tool and every other instance made meanwhile
// reach the same files as the standard instance; then the variable is put back. Make it a member of the fixture
// after any temporary home of the fixture's, so that it is undone first.
class FreshStandardDefaults {
public:
    FreshStandardDefaults();

    UserDefaults& defaults() const { return defaults_; }
    // Removes every setting of the folder again, for a test that goes through several cases.
    void empty() const;

private:
    ScopedEnvironmentVariable configHome_;
    UserDefaults& defaults_;
};

}  // namespace vell::test
