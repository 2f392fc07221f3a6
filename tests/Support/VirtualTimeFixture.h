#pragma once

#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Concurrency/VirtualTime.h"

#include <gtest/gtest.h>

#include <optional>

namespace vell::test {

// A main run loop on the test's thread with virtual time: tests start tasks on `loop` and move `time`.
class VirtualTimeFixture : public ::testing::Test {
protected:
    VirtualTimeFixture() { loop.makeMain(); }

    // Starts `task` on the main loop, runs everything that is ready, and answers its result. The task must
    // finish without time moving; use `time.advance` first for tasks that sleep.
    template <class T>
    T run(Task<T> task) {
        auto handle = startTask(loop, std::move(task));
        time.runUntilIdle();
        EXPECT_TRUE(handle.isFinished()) << "task still suspended";
        return handle.result();
    }

    VirtualTime time;
    RunLoop loop;
};

}  // namespace vell::test
