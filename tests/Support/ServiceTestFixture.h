#pragma once

#include "tests/Support/PrivateRuntimeDirectory.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <chrono>
#include <functional>

namespace vell::test {

// A main loop in virtual time and a private runtime directory, for tests that talk to services through the real
// plumbing. Time-outs only fire when a test moves time; waiting for other processes, for the plumbing's own thread
// or for work on the worker pool is real, always bounded.
class ServiceTestFixture : public VirtualTimeFixture {
protected:
    ~ServiceTestFixture() override;

    // Runs the main loop until `done` holds; false when the bound passed first (see runUntil).
    bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20));

    PrivateRuntimeDirectory runtime;
};

}  // namespace vell::test
