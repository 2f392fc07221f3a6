#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vell {

// What an authoritative layout apply reports about the hidden divider: how many items ended on the wrong side
// of it, or that the apply ("applySavedLayout" or "applyProfileLayout") refused to run.
struct ParkedHiddenDividerEvidence {
    struct BoundaryMismatch {
        std::int64_t count;
        bool operator==(const BoundaryMismatch&) const = default;
    };
    struct RefusedApply {
        std::string applyName;
        bool operator==(const RefusedApply&) const = default;
    };

    std::variant<BoundaryMismatch, RefusedApply> report;
    bool operator==(const ParkedHiddenDividerEvidence&) const = default;
};

// Where a rebuilt hidden control item is put: its seeded position in an empty bar, or one repaired from its
// neighbours' stored positions.
struct HiddenControlItemRebuildPosition {
    double value;
    bool isSeeded;
    bool operator==(const HiddenControlItemRebuildPosition&) const = default;
};

// The stored positions of the three control items, which grow from right to left: visible, hidden, always-hidden.
struct ControlItemStoredPositions {
    std::optional<double> visible;
    std::optional<double> hidden;
    std::optional<double> alwaysHidden;
};

// Seeded 1.0 when the bar holds no managed items; none (keep the stored one) without a stored hidden position or
// when the stored order is consistent or cannot be repaired; otherwise between or beside the neighbours the
// stored hidden position wrongly passed.
std::optional<HiddenControlItemRebuildPosition> hiddenControlItemRebuildPosition(
    std::int64_t managedItemCount, const ControlItemStoredPositions& stored);

// The end of a rebuild's log line for that position.
std::string rebuildPositionWording(const std::optional<HiddenControlItemRebuildPosition>& position);

}  // namespace vell
