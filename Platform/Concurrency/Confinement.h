#pragma once

#include "Platform/Concurrency/Executor.h"

#include <source_location>

namespace vell {

// Confinement is checked, not trusted, and in every build: state kept on one executor takes no lock, so code that
// reaches it from elsewhere would race silently. The check stops the process instead, saying which function ran
// off which executor, before any state is touched.
[[noreturn]] void confinementBroken(const char* expectedExecutor, std::source_location where);

// Stops the process unless the caller runs on `expected`; `expectedName` says which executor that is ("the write
// queue") in the message.
inline void requireOn(const Executor& expected, const char* expectedName,
                      std::source_location where = std::source_location::current()) {
    if (!expected.isCurrent()) confinementBroken(expectedName, where);
}

}  // namespace vell
