#pragma once

#include <cstddef>

namespace vell {

// One record of the kernel's process table as `sysctl` fills it (kinfo_proc): 648 bytes, of which this system
// reads only the process's short command name (p_comm).
struct KernelProcessRecord {
    static constexpr std::size_t kSize = 648;
    static constexpr std::size_t kShortNameSize = 17;  // at most 16 characters and their terminating zero

    char shortName[kShortNameSize] = {};
    char rest[kSize - kShortNameSize] = {};
};
static_assert(sizeof(KernelProcessRecord) == KernelProcessRecord::kSize);

}  // namespace vell
