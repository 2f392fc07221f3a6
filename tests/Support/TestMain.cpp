#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TemporaryHome.h"

#include <gmock/gmock.h>

#include <optional>
#include <string_view>

namespace {

// A death test runs its statement in a child that starts this executable again and ends without unwinding: it
// works in the folders of the process that started it, whose environment it inherits, and makes none of its own.
bool isDeathTestChild(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (std::string_view(argv[index]).starts_with("--gtest_internal_run_death_test")) return true;
    }
    return false;
}

// Every temporary folder of this process and of the services it starts is made in one of its own, removed when the
// tests are done; that takes with it the folders kept until exit, such as the standard defaults'. Every test process
// works in a runtime directory of its own too, so that the services and simulated Macs that tests run side by side
// never meet: a connection made by one test can otherwise reach another test's live service. And it has a home of its
// own, so that code a test did not give a home (a thread reading the environment while a fixture puts it back) never
// reads or writes the settings of the person running the tests.
struct OwnFolders {
    vell::test::TemporaryFolder temporary{"test"};
    vell::test::ScopedEnvironmentVariable temporaryVariable{"TMPDIR", temporary.path().string()};
    vell::test::TemporaryHome home{"home"};
    vell::test::PrivateRuntimeDirectory runtime;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<OwnFolders> folders;
    if (!isDeathTestChild(argc, argv)) folders.emplace();
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
