#pragma once

#include <cstdint>
#include <string_view>

namespace vell {

// The kinds of automatic layout batch, lowest priority first: a higher kind takes the right to move from a lower
// one. Compared by this order.
enum class LayoutBatchKind { savedRestore, profileResort, explicitProfile };

// The kind's case name, for log lines.
constexpr std::string_view caseName(LayoutBatchKind kind) {
    switch (kind) {
        case LayoutBatchKind::savedRestore: return "savedRestore";
        case LayoutBatchKind::profileResort: return "profileResort";
        case LayoutBatchKind::explicitProfile: return "explicitProfile";
    }
    return "savedRestore";
}

// One grant of the right to move items to a layout batch.
struct LayoutBatchLease {
    std::uint64_t generation = 0;
    LayoutBatchKind kind = LayoutBatchKind::savedRestore;

    bool operator==(const LayoutBatchLease&) const = default;
};

}  // namespace vell
