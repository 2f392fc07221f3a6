/*
 * Checks how the text stored for a pending relocation is read back as a PendingEntry, with the
 * item's identifier passed alongside and returned unchanged in the entry.
 */
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

using PendingLedger::PendingEntry;
using Section = MenuBarSectionName;

TEST(PendingRelocationValueTest, AValueIsAMarkerElseExactlyASectionKeyElseNothing) {
    const WallInstant stamped{std::chrono::seconds(1700000000)};
    // An absent stamp, or one too large in either direction, costs only the stamp:
    // "waitForRelaunch:12:hidden:95555555555555" still yields 12 and hidden, with nullopt for the
    // time. A bad number or section name costs the whole entry. Plain section keys must match to
    // the letter, so "Hidden" and "hidden " with its trailing space give nothing.
    const std::vector<std::pair<std::string, std::optional<PendingEntry>>> cases = {
        {"hidden", PendingEntry{"a:b", PendingEntry::Section{Section::hidden}}},
        {"alwaysHidden", PendingEntry{"a:b", PendingEntry::Section{Section::alwaysHidden}}},
        {"visible", PendingEntry{"a:b", PendingEntry::Section{Section::visible}}},
        {"waitForRelaunch:12:hidden:1700000000",
         PendingEntry{"a:b", PendingEntry::WaitForRelaunch{12, Section::hidden, stamped}}},
        {"waitForRelaunch:12:alwaysHidden",
         PendingEntry{"a:b", PendingEntry::WaitForRelaunch{12, Section::alwaysHidden, std::nullopt}}},
        {"waitForRelaunch:12:hidden:95555555555555",
         PendingEntry{"a:b", PendingEntry::WaitForRelaunch{12, Section::hidden, std::nullopt}}},
        {"waitForRelaunch:12:hidden:-95555555555555",
         PendingEntry{"a:b", PendingEntry::WaitForRelaunch{12, Section::hidden, std::nullopt}}},
        {"Hidden", std::nullopt},
        {"hidden ", std::nullopt},
        {"", std::nullopt},
        {"waitForRelaunch:x:hidden", std::nullopt},
        {"waitForRelaunch:12:middle", std::nullopt},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(pendingEntry("a:b", value), expected) << value;
}

}  // namespace
}  // namespace vell::test
