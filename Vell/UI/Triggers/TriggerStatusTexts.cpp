/*
 * Turns a trigger's live status into the label, help text and dot colour its row shows. All three
 * come from one table that the status case indexes, so they cannot disagree about the case. The
 * explanation alone departs from the table, when an overridden trigger knows the names of the
 * triggers that override it.
 */
#include "Vell/UI/Triggers/TriggerStatusTexts.h"

#include "Vell/UI/Kit/LabelColors.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace vell {

namespace {

using Case = MenuBarItemTriggerRuntimeStatus::Case;

struct StatusFacts {
    std::string_view label;
    QColor colour;
    std::string_view explanation;
};

// Indexed by case.
constexpr std::array<StatusFacts, 11> kStatusFacts = {{
    {"Overridden", labelColors::orange, "A higher-priority trigger currently owns this item."},
    {"Off", labelColors::secondary, "This trigger is turned off."},
    {"Inactive", labelColors::orange, "A condition this trigger needs is turned off in Trigger Sources."},
    {"Settling", labelColors::yellow, "The condition changed and is waiting for its settle delay before moving the item."},
    {"Moving", labelColors::accent, "The trigger has queued or started the menu bar item move."},
    {"Active", labelColors::green, "The reveal decision was applied."},
    {"Idle", labelColors::secondary, "No reveal is currently applied."},
    {"Pending", labelColors::yellow, "The condition is true, but no move has been queued yet."},
    {"Deferred", labelColors::orange, "The move was deferred because another layout operation is in progress."},
    {"Unavailable", labelColors::orange, "The target item or required menu bar controls are not available."},
    {"Failed", labelColors::red, "The item move was attempted but failed."},
}};

// The case's numeric value is the index, without a range check. The table must therefore keep the
// order of the enumeration and have an entry for each case; reordering either one alone would give
// wrong texts.
const StatusFacts& statusFactsOf(const MenuBarItemTriggerRuntimeStatus& status) {
    return kStatusFacts[static_cast<std::size_t>(status.status)];
}

}  // namespace

std::string statusLabel(const MenuBarItemTriggerRuntimeStatus& status) { return std::string(statusFactsOf(status).label); }

std::string statusExplanation(const MenuBarItemTriggerRuntimeStatus& status) {
    // Two names "A" and "B" give "Overridden by A, B."; with no names the table's general sentence
    // is used.
    if (status.status == Case::overridden && !status.overridingNames.empty()) {
        std::string text = "Overridden by ";
        for (std::size_t index = 0; index < status.overridingNames.size(); ++index) {
            if (index > 0) text += ", ";
            text += status.overridingNames[index];
        }
        return text + ".";
    }
    return std::string(statusFactsOf(status).explanation);
}

QColor statusColour(const MenuBarItemTriggerRuntimeStatus& status) { return statusFactsOf(status).colour; }

}  // namespace vell
