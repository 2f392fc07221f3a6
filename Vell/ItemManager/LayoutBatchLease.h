#pragma once

#include <cstdint>

namespace vell {

// The kinds of automatic layout batch, lowest priority first: a higher kind takes the right to move from a lower
// one.
enum class LayoutBatchKind { savedRestore, profileResort, explicitProfile };

// One grant of the right to move items to a layout batch.
struct LayoutBatchLease {
    std::uint64_t generation = 0;
    LayoutBatchKind kind = LayoutBatchKind::savedRestore;

    bool operator==(const LayoutBatchLease&) const = default;
};

}  // namespace vell
