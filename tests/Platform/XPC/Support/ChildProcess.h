#pragma once

#include "Platform/XPC/ServiceProcess.h"

#include <chrono>
#include <optional>

namespace vell::test {

// Bounded waits on a process the test started itself (real I/O on its pipe and pidfd).

// True once it reports that it listens; false when it closed the pipe without doing so, or the bound passed.
bool waitForReadiness(const xpc::StartedService& process, std::chrono::milliseconds bound = std::chrono::seconds(20));

// Its exit status once it has ended (reaped here); absent when it was killed by a signal or is still running when
// the bound passes.
std::optional<int> waitForExit(const xpc::StartedService& process,
                               std::chrono::milliseconds bound = std::chrono::seconds(20));

// Kills it and reaps it.
void terminate(const xpc::StartedService& process);

}  // namespace vell::test
