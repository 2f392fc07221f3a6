/*
 * Runs the pass that relocates items new to the menu bar against a simulated bar, and checks what
 * it moves, records and logs. A test adds items after the fixture has listed the known windows,
 * calls relocate, then compares the bar's order, the known identifiers in memory and in the saved
 * defaults, and the log lines since the last look. The result has three values: true for a move
 * made, false when no move began, and nullopt when a move failed after it began. Several tests
 * expect an item to be recorded as known although it did not move.
 */
#include "Vell/ItemManager/Layout/NewLeftmostItemRelocator.h"
#include "tests/Vell/ItemManager/RelocationBarFixture.h"

#include "Vell/ItemManager/Layout/LayoutStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vell::test {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using Strings = std::vector<std::string>;

// The bar with the windows of its first items known to the pass; items added later are new.
class NewLeftmostRelocationTest : public RelocationBarTest {
protected:
    std::optional<bool> relocate(std::function<bool()> gate = nullptr) { return relocate(reading(), gate); }
    std::optional<bool> relocate(std::vector<MenuBarItem> read, std::function<bool()> gate = nullptr,
                                 std::optional<ControlItemPair> pair = std::nullopt) {
        // The dividers are looked up here, after the caller took its reading, so a test can hand
        // over an old reading together with the dividers as they stand now.
        if (!pair) pair = dividers();
        return run(manager.newLeftmostItemRelocator().relocateNewLeftmostItems(std::move(read), std::move(*pair),
                                                                              knownWindows, {}, gate));
    }
    // Loads through a second store built on the same defaults, so a match shows that the
    // identifiers were saved and do not just sit in the manager's own store.
    std::set<std::string> storedKnownIdentifiers() {
        LayoutStore stored(
            {.defaults = defaults, .log = DiagLog("MenuBarItemManager"), .controlCenterDisplayNames = {}});
        stored.loadKnownItemIdentifiers();
        return stored.knownItemIdentifiers().get();
    }
    void placeNewItems(const std::string& sectionKey) {
        manager.layoutStore().newItemsPlacement().set(
            {sectionKey, std::nullopt, NewItemsPlacement::Relation::sectionDefault});
    }

    // Filled once while the fixture is built and const from then on, so the window of an item
    // added in a test body is missing from it.
    const std::vector<WindowID> knownWindows = [this] {
        std::vector<WindowID> windows;
        for (const auto& [name, id] : items) windows.push_back(windowOf(id).number);
        return windows;
    }();
};

TEST_F(NewLeftmostRelocationTest, ASuppressedPassMarksTheBarKnownAndMovesNothing) {
    add("fresh");
    manager.newLeftmostItemRelocator().suppressNextRelocation();
    std::vector<MenuBarItem> read = reading();
    // "far" loses its source process in this reading, and the expected set below lacks it: an item
    // whose source is unresolved is not recorded as known.
    std::ranges::find(read, item("far"))->sourcePID.reset();
    const Strings before = order();

    EXPECT_EQ(relocate(read), false);

    const std::set<std::string> known = {identifier("fresh"), identifier("hidden"), identifier("visible")};
    EXPECT_EQ(manager.layoutStore().knownItemIdentifiers().get(), known);
    EXPECT_EQ(storedKnownIdentifiers(), known);
    // One pass uses the suppression up; the next would relocate again.
    EXPECT_FALSE(manager.newLeftmostItemRelocator().isNextRelocationSuppressed());
    EXPECT_EQ(order(), before);
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(NewLeftmostRelocationTest, WithoutTheApplicationStateOrWithAProvisionalPairNothingHappens) {
    add("fresh");
    // The provisional pair is tried while the application state is still there. It leaves one
    // debug line, whereas the exit without the state is silent.
    EXPECT_EQ(relocate(reading(), nullptr, dividers(ControlItemPair::Resolution::axFrameCorrelation)), false);
    EXPECT_THAT(logLines.sinceLastLook(),
                ElementsAre("DEBUG relocateNewLeftmostItems: skipping for provisional AX-frame correlation"));
    manager.useCollaborators(nullptr);
    EXPECT_EQ(relocate(), false);

    // Unlike the suppressed pass, neither of these exits records an identifier, so "fresh" is
    // still unknown afterwards.
    EXPECT_THAT(manager.layoutStore().knownItemIdentifiers().get(), IsEmpty());
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST_F(NewLeftmostRelocationTest, ANewItemGoesToTheNewItemsDestinationAndStaysKnown) {
    struct Case {
        std::string sectionKey;
        std::string line;
        Strings order;
    };
    // Both rows run on one bar, so the second order still holds "fresh-hidden" from the first
    // round. The key "hidden" puts a new item just left of the hidden divider, "visible" just
    // right of it.
    const std::vector<Case> cases = {
        {"hidden", "hidden section",
         {"far", "Vell.ControlItem.AlwaysHidden", "hidden", "fresh-hidden", "Vell.ControlItem.Hidden", "visible"}},
        {"visible", "visible section",
         {"far", "Vell.ControlItem.AlwaysHidden", "hidden", "fresh-hidden", "Vell.ControlItem.Hidden",
          "fresh-visible", "visible"}},
    };
    for (const Case& c : cases) {
        const std::string name = "fresh-" + c.sectionKey;
        add(name);
        placeNewItems(c.sectionKey);

        EXPECT_EQ(relocate(), true) << name;

        EXPECT_EQ(order(), c.order) << name;
        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(AllOf(StartsWith("INFO Relocating new item <com.example.app:" + name),
                                   EndsWith(" to " + c.line))))
            << name;
        EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier(name))) << name;
        EXPECT_TRUE(storedKnownIdentifiers().contains(identifier(name))) << name;
    }
}

TEST_F(NewLeftmostRelocationTest, WhileTheBarSettlesANewItemIsOnlyMarkedKnown) {
    add("fresh");
    settlingStandIn = true;
    const Strings before = order();

    EXPECT_EQ(relocate(), false);

    EXPECT_EQ(order(), before);
    // Settling holds back the move but not the record.
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier("fresh")));
}

TEST_F(NewLeftmostRelocationTest, TheOwnIconLeftOfTheHiddenDividerGoesRightOfItAlsoWhileTheBarSettles) {
    for (const bool settling : {false, true}) {
        add("Vell.ControlItem.Visible");
        settlingStandIn = settling;

        EXPECT_EQ(relocate(), true) << settling;

        EXPECT_EQ(neighbours("Vell.ControlItem.Visible").first, kHiddenDivider) << settling;
        // The icon is taken out again so that the second round starts with a newly added one
        // instead of the one already moved.
        world.removeStatusItem(items.at("Vell.ControlItem.Visible"));
        settle();
    }
}

TEST_F(NewLeftmostRelocationTest, AnOwnSpacerOrAnItemWhoseWindowWentStaysKnownAndUnmoved) {
    const std::string spacer = MenuBarItemTag::Namespace::ownApp().description() + ":Vell.Spacer.1";
    add("Vell.Spacer.1");
    const std::vector<MenuBarItem> withSpacer = reading();
    EXPECT_EQ(relocate(withSpacer), false);
    EXPECT_THAT(logLines.sinceLastLook(), Contains(StartsWith("INFO Skipping new-item relocation for Vell spacer <" + spacer)));
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(spacer));

    add("gone");
    // This reading is taken while the window still exists and handed over after it has gone, so
    // the pass meets an item that no longer has bounds.
    const std::vector<MenuBarItem> withGone = reading();
    world.removeStatusItem(items.at("gone"));
    settle();
    // Read after the removal, so that a difference can come from the pass alone.
    const Strings before = order();
    EXPECT_EQ(relocate(withGone), false);
    // WARNING lines reach the system log at its error level.
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(AllOf(StartsWith("ERROR Skipping relocation for <com.example.app:gone"),
                               EndsWith("; no valid bounds, likely transient"))));
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier("gone")));
    EXPECT_EQ(order(), before);
}

TEST_F(NewLeftmostRelocationTest, ASystemItemLeftOfTheHiddenDividerGoesRightOfIt) {
    // Set before the item is added, so that "FaceTime" reads as a Control Center item; "fresh" and
    // the other names without an entry read as com.example.app.
    namespaces.insert_or_assign("FaceTime", MenuBarItemTag::Namespace::controlCenter());
    add("FaceTime");

    EXPECT_EQ(relocate(), true);

    // No placement is set here, and the log names the visible section: a system item that cannot
    // be hidden goes right of the divider on its own rule.
    EXPECT_EQ(neighbours("FaceTime"), std::make_pair(std::string(kHiddenDivider), std::string("visible")));
    EXPECT_THAT(logLines.sinceLastLook(),
                Contains(AllOf(StartsWith("INFO Relocating non-hideable system item <com.apple.controlcenter:FaceTime"),
                               EndsWith(" to visible section"))));
}

TEST_F(NewLeftmostRelocationTest, AStaleReadingStopsTheMoveBeforeItBegins) {
    namespaces.insert_or_assign("FaceTime", MenuBarItemTag::Namespace::controlCenter());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"FaceTime", "DEBUG Skipping stale system-item relocation for <com.apple.controlcenter:FaceTime"},
        {"fresh", "DEBUG Skipping stale new-item relocation for <com.example.app:fresh"},
    };
    for (const auto& [name, line] : cases) {
        add(name);
        const Strings before = order();

        // The gate refuses before a move begins, hence false and not nullopt, and no report is
        // filed.
        EXPECT_EQ(relocate([] { return false; }), false) << name;

        EXPECT_EQ(order(), before) << name;
        EXPECT_THAT(logLines.sinceLastLook(), Contains(StartsWith(line))) << name;
        EXPECT_THAT(reportLog.reports(), IsEmpty()) << name;
        world.removeStatusItem(items.at(name));
        settle();
    }
}

TEST_F(NewLeftmostRelocationTest, AMoveThatFailsAfterItBeganIsReportedAndLeavesTheBarUncertain) {
    namespaces.insert_or_assign("FaceTime", MenuBarItemTag::Namespace::controlCenter());
    struct Case {
        std::string name;
        std::string line;
        MenuBarSectionName expectedSection;
        std::string note;
    };
    // No placement is set in this test, so "stuck" shows the default destination, the hidden
    // section, while the system item is expected in the visible one. The note in the report tells
    // the two reasons for a move apart.
    const std::vector<Case> cases = {
        {"FaceTime", "ERROR Failed to relocate system item <com.apple.controlcenter:FaceTime", MenuBarSectionName::visible,
         "Automatic move requested by the section layout."},
        {"stuck", "ERROR Failed to relocate <com.example.app:stuck", MenuBarSectionName::hidden,
         "Automatic move requested by new-item placement."},
    };
    for (const Case& c : cases) {
        add(c.name);
        // Every drag the move posts is lost, so the item never lands.
        world.faults().arm({.call = "events.post", .kind = sim::FaultKind::loseEvent, .times = 1000});

        EXPECT_EQ(relocate(), std::nullopt) << c.name;
        // Cleared before the clean-up, because the fault is armed for 1000 events and would go on
        // losing them in the steps that follow.
        world.faults().clear();

        EXPECT_THAT(logLines.sinceLastLook(),
                    Contains(AllOf(StartsWith(c.line), HasSubstr(": EventError.eventOperationTimeout(item: "))))
            << c.name;
        EXPECT_THAT(reportLog.reports(),
                    Contains(AllOf(HasSubstr("\nNote: " + c.note + "\n"),
                                   HasSubstr("\nExpected section: " + std::string(logString(c.expectedSection)) + "\n"))))
            << c.name;
        world.removeStatusItem(items.at(c.name));
        settle();
    }
    // A failed move does not take the record back: "stuck" counts as known.
    EXPECT_TRUE(manager.layoutStore().knownItemIdentifiers().get().contains(identifier("stuck")));
}

}  // namespace
}  // namespace vell::test
