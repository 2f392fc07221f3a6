#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Support/ScopedEnvironmentVariable.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    // Every temporary folder of this process and of the services it starts is made in one of its own, removed
    // when the tests are done; that takes with it the folders kept until exit, such as the standard defaults'.
    const vell::test::TemporaryFolder temporary("test");
    const vell::test::ScopedEnvironmentVariable temporaryVariable("TMPDIR", temporary.path().string());
    // Every test process works in a runtime directory of its own, so that the services and simulated Macs that
    // tests run side by side never meet: a connection made by one test can otherwise reach another test's live
    // service.
    const vell::test::PrivateRuntimeDirectory runtime;
    return RUN_ALL_TESTS();
}
