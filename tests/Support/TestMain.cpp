#include "tests/Support/PrivateRuntimeDirectory.h"

#include <gmock/gmock.h>

// Every test process works in a runtime directory of its own, so that the services and simulated Macs that tests
// run side by side never meet: a connection made by one test can otherwise reach another test's live service.
int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const vell::test::PrivateRuntimeDirectory runtime;
    return RUN_ALL_TESTS();
}
