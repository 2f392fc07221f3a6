#pragma once

#include "Platform/Files/OwnedFd.h"

#include <filesystem>

namespace vell {

// Serialises the writers of one domain across processes and within one: an exclusive advisory lock on
// "<file>.lock" beside the domain's file, held while this lives. The lock file stays; removing it would let two
// writers lock two different files. Waits for the lock. Throws std::system_error when it cannot be had.
class DomainLock {
public:
    explicit DomainLock(const std::filesystem::path& domainFile);

private:
    OwnedFd file_;
};

}  // namespace vell
