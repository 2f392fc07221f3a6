/*
 * Runs the enumeration of menu bar items against a simulated Mac and checks the order, tags and
 * source processes it reports. A test puts status items into `world`, scripts what the item
 * service will answer, then calls `enumerate()` and compares the snapshot, the requests received
 * and the log. The answers must be in place before the pass starts. Items are matched by window
 * number, because titles may repeat. A source process can come from the service, from the
 * application itself for its dividers, from resolved items with the same title, or from a stored
 * seed.
 */
#include "Shared/Messages/PellisResponse.h"
#include "Simulator/Service/Scenario.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Items/OwnBundleIdentifier.h"
#include "Vell/Items/SourcePIDSeed.h"
#include "tests/Vell/Items/EnumerationFixture.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <algorithm>

namespace vell::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// An item without a title gives an empty string instead of being skipped, so positions in the
// result match positions in `items`.
std::vector<std::string> titlesOf(const std::vector<MenuBarItem>& items) {
    std::vector<std::string> titles;
    for (const auto& item : items) titles.push_back(item.title.value_or(""));
    return titles;
}

// Returns a reference into `snapshot.items`, so the snapshot must be a named object that outlives
// the result. A missing window throws, which ends the test there instead of letting it go on with
// an item that does not exist.
const MenuBarItem& itemWithWindow(const MenuBarItem::EnumerationSnapshot& snapshot, WindowID window) {
    const auto found = std::find_if(snapshot.items.begin(), snapshot.items.end(),
                                    [&](const MenuBarItem& item) { return item.windowID == window; });
    if (found == snapshot.items.end()) throw std::runtime_error("no item of window " + std::to_string(window));
    return *found;
}

class MenuBarItemEnumerationTest : public EnumerationTest {
protected:
    // A status item Control Center shows on behalf of `application`.
    sim::StatusItemID hostedItem(sim::Pid controlCenter, sim::Pid application, const std::string& autosaveName) {
        sim::StatusItemDescription description;
        description.autosaveName = autosaveName;
        // The window belongs to `controlCenter` while this field names the application behind it,
        // so the item's owner and its expected source differ.
        description.hostedFor = application;
        return world.createStatusItem(controlCenter, description);
    }

    // Here the window is owned by the application's own process. `addItem` with another process
    // gives the same title a foreign owner, which is what the divider test compares.
    sim::StatusItemID ownItem(const std::string& autosaveName) {
        sim::StatusItemDescription description;
        description.autosaveName = autosaveName;
        return world.createStatusItem(vellPid(), description);
    }

    WindowID window(sim::StatusItemID item) const { return windowOf(item).number; }
};

TEST_F(MenuBarItemEnumerationTest, TheDefaultMacBookGivesEveryItemLeftToRightWithItsRealOwner) {
    sim::loadScenario(world, sim::parseScenario(sim::defaultScenarioText()));
    answerEveryItem();

    const auto snapshot = enumerate();

    std::vector<std::string> expectedTitles;
    // The expected order is read from the simulated world instead of being written out, so the
    // test holds whatever items the default scenario contains.
    for (const auto* item : world.itemsLeftToRight(builtIn)) expectedTitles.push_back(item->autosaveName);
    EXPECT_EQ(titlesOf(snapshot.items), expectedTitles);
    for (const auto& status : world.statusItems()) {
        const auto& item = itemWithWindow(snapshot, status.window);
        // A hosted item's source is the application it is hosted for; for other items the source
        // is the window's owner itself.
        const sim::Pid source = status.hostedFor.value_or(status.owner);
        EXPECT_EQ(item.sourcePID, source) << status.autosaveName;
        EXPECT_EQ(item.ownerPID, status.owner) << status.autosaveName;
        // The namespace follows the source process, not the owner: a hosted item is tagged with
        // the bundle identifier of its application and not with Control Center's.
        EXPECT_EQ(item.tag.namespace_, MenuBarItemTag::Namespace::string(world.process(source)->bundleIdentifier))
            << status.autosaveName;
        // Index 0 throughout means that no two items of this scenario share both namespace and
        // title.
        EXPECT_EQ(item.tag.instanceIndex, 0) << status.autosaveName;
    }
    // Equal sizes show that no two items share a window, since the map holds one record for each
    // window number.
    EXPECT_EQ(snapshot.windowsByID.size(), snapshot.items.size());
    ASSERT_TRUE(snapshot.controlCenterGeneration);
    EXPECT_EQ(snapshot.controlCenterGeneration->pid, world.processWithBundleIdentifier("com.apple.controlcenter")->pid);
    EXPECT_THAT(snapshot.appliedSourcePIDSeeds, IsEmpty());
    ASSERT_EQ(sourcePIDRequests().size(), 1U) << "one request carries every window";
    EXPECT_EQ(sourcePIDRequests().front().size(), snapshot.items.size());
    EXPECT_THAT(logged(), Contains(fmt::format("getMenuBarItems: created {} items, all with resolved sourcePID",
                                               snapshot.items.size())));
    EXPECT_THAT(logged(), Contains(fmt::format("getMenuBarItems: returned {} items", snapshot.items.size())));
}

TEST_F(MenuBarItemEnumerationTest, ItemsSharingANameAreNumberedInTheOrderOfTheirWindows) {
    const sim::Pid app = launch("com.example.app");
    // Created right to left, so their windows are numbered against the order they stand in.
    const auto first = addItem(app, "Dup", 10);
    const auto second = addItem(app, "Dup", 30);
    const auto third = addItem(app, "Dup", 20);
    const auto other = addItem(app, "Other", 40);
    answerEveryItem();

    const auto snapshot = enumerate();

    EXPECT_EQ(itemWithWindow(snapshot, window(first)).tag.instanceIndex, 0);
    EXPECT_EQ(itemWithWindow(snapshot, window(second)).tag.instanceIndex, 1);
    EXPECT_EQ(itemWithWindow(snapshot, window(third)).tag.instanceIndex, 2);
    // Another title starts its own count at 0, although the application is the same.
    EXPECT_EQ(itemWithWindow(snapshot, window(other)).tag.instanceIndex, 0);
    // The index becomes part of the identifier when it is not 0, so a wrong number would attach
    // the user's settings for one item to another.
    EXPECT_EQ(itemWithWindow(snapshot, window(third)).tag.tagIdentifier(), "com.example.app:Dup:2");
    EXPECT_EQ(itemWithWindow(snapshot, window(third)).sourcePID, app) << "renumbering keeps the source process";
}

// A divider's title alone does not make an item the application's own. The window must also belong
// to the application or to Control Center; a stranger with such a title is asked about like any
// other item.
TEST_F(MenuBarItemEnumerationTest, OwnDividersAreNeverSentAndKeepTheApplicationAsSource) {
    const sim::Pid controlCenter = launch("com.apple.controlcenter");
    const sim::Pid stranger = launch("com.example.stranger");
    const auto ownDivider = ownItem("Vell.ControlItem.Hidden");
    const auto hostedDivider = addItem(controlCenter, "Vell.ControlItem.AlwaysHidden");
    const auto lookalike = addItem(stranger, "Vell.ControlItem.Visible");
    answerEveryItem();

    const auto snapshot = enumerate();

    ASSERT_EQ(sourcePIDRequests().size(), 1U);
    // Exactly one window is in the batch, so both dividers were recognised before the request was
    // built.
    EXPECT_THAT(sourcePIDRequests().front(), ElementsAre(window(lookalike)));
    for (const auto divider : {ownDivider, hostedDivider}) {
        // The divider hosted by Control Center must give the same result as the one in the
        // application's own window: neither the owner nor the service has a say in its source.
        const auto& item = itemWithWindow(snapshot, window(divider));
        EXPECT_EQ(item.sourcePID, vellPid());
        EXPECT_EQ(item.tag.namespace_, MenuBarItemTag::Namespace::ownApp());
    }
    EXPECT_EQ(itemWithWindow(snapshot, window(lookalike)).tag.namespace_,
              MenuBarItemTag::Namespace::string("com.example.stranger"));
}

TEST_F(MenuBarItemEnumerationTest, WithoutResolutionNothingIsAskedOrRestored) {
    const sim::Pid app = launch("com.example.app");
    // Control Center has to be running here. Otherwise the missing generation checked below would
    // prove nothing about the mode without resolution.
    launch("com.apple.controlcenter");
    const auto divider = ownItem("Vell.ControlItem.Visible");
    const auto plain = addItem(app, "Plain");
    answerEveryItem();

    const auto snapshot = enumerate(false);

    // Looks at the requests of every kind, not only those for source processes, so nothing at all
    // may reach the service in this mode.
    EXPECT_THAT(itemService.service().requests(), IsEmpty());
    EXPECT_FALSE(snapshot.controlCenterGeneration);
    EXPECT_EQ(itemWithWindow(snapshot, window(divider)).sourcePID, vellPid());
    EXPECT_EQ(itemWithWindow(snapshot, window(plain)).sourcePID, std::nullopt);
    // Two items were created but one is unresolved: the divider gets its source without the
    // service, so only `plain` counts.
    EXPECT_THAT(logged(), Contains("getMenuBarItemsExperimental: created 2 items without sourcePID resolution, 1 "
                                   "unresolved"));
}

// An answer shorter or longer than the batch pairs with no window: the pass says so once, at error level, and
// resolves none of the windows it sent.
TEST_F(MenuBarItemEnumerationTest, AnAnswerOfAnotherLengthLeavesEverySentWindowUnresolved) {
    const sim::Pid app = launch("com.example.app");
    // The divider is not sent, so the batch holds two windows while the snapshot holds three
    // items. The answers of one and three entries below are therefore one too short and one too
    // long.
    const auto divider = ownItem("Vell.ControlItem.Hidden");
    addItem(app, "One");
    addItem(app, "Two");
    answerEveryItem();
    for (const std::vector<std::optional<ProcessID>>& answer :
         {std::vector<std::optional<ProcessID>>{app}, std::vector<std::optional<ProcessID>>{app, app, app}}) {
        // The log keeps growing over both rounds. Remembering its length lets each round look at
        // its own records only, so the first round's error cannot pass for the second's.
        const auto recordsBefore = systemLog.records().size();
        replyInstead(Pellis::Response::sourcePIDs(answer).encoded());

        const auto snapshot = enumerate();

        for (const auto& item : snapshot.items) {
            // Each answer names `app` in its first entry, yet not even the first window may take
            // it: with unequal lengths it is unknown which entry belongs to which window.
            EXPECT_EQ(item.sourcePID, item.windowID == window(divider) ? std::optional(vellPid()) : std::nullopt);
        }
        const auto records = systemLog.records();
        std::vector<std::string> errors;
        for (auto record = records.begin() + static_cast<std::ptrdiff_t>(recordsBefore); record != records.end(); ++record) {
            if (record->level == LogLevel::error) errors.push_back(record->category + ": " + record->message);
        }
        // `ElementsAre` with one element demands exactly one error in the round, so reporting the
        // mismatch once per window would fail here.
        EXPECT_THAT(errors, ElementsAre(fmt::format("MenuBarItem: getMenuBarItems: sourcePIDs returned {} entries for "
                                                    "2 windows; treating all as unresolved",
                                                    answer.size())));
    }
}

// An unresolved item may borrow the source of a resolved item with the same title. That needs a
// single process behind the title, and that process must have more than one resolved item.
TEST_F(MenuBarItemEnumerationTest, ATitleLendsItsProcessOnlyWhenTheProcessIsClearlyItsOwner) {
    // In the first case "A" leads only to p, and p has two resolved items, so the open window gets
    // p. In the second p has just one, which is too little evidence. In the third p and q both own
    // an "A", so the title decides nothing although each has two items.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> resolved;  // title, owning application
        // Holds the short name used in `resolved`, not a process number, because the processes are
        // launched only inside the loop; `applications` translates it.
        std::optional<const char*> expectedSource;                 // the unresolved "A" window's, afterwards
        const char* expectedLine;                                   // a part of the debug line; empty: none
    } cases[] = {
        {"two items of one process", {{"A", "p"}, {"B", "p"}}, "p", "propagating sourcePID"},
        {"one item of the process", {{"A", "p"}}, std::nullopt, "PID has only 1 resolved item(s)"},
        {"two processes with the title", {{"A", "p"}, {"A", "q"}, {"B", "p"}, {"B", "q"}}, std::nullopt, ""},
    };
    for (const auto& testCase : cases) {
        std::map<std::string, sim::Pid> applications;
        for (const auto& [title, owner] : testCase.resolved) {
            // Each owner is launched once per case. Launching it for each item would spread the
            // items over several processes, and none would reach two resolved items.
            if (!applications.contains(owner)) applications[owner] = launch(std::string("com.example.") + owner);
            addItem(applications[owner], title);
        }
        // Called before the open window exists, so that window gets its own answer below: a reply
        // from the service that names no source.
        answerEveryItem();
        const sim::Pid controlCenter = launch("com.apple.controlcenter");
        const auto unresolved = addItem(controlCenter, "A");
        answer(window(unresolved), std::nullopt);

        const auto snapshot = enumerate();

        const auto& item = itemWithWindow(snapshot, window(unresolved));
        if (testCase.expectedSource) {
            EXPECT_EQ(item.sourcePID, applications.at(*testCase.expectedSource)) << testCase.name;
        } else {
            EXPECT_EQ(item.sourcePID, std::nullopt) << testCase.name;
        }
        const auto lines = logged();
        const bool mentioned = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            // The window number ties the line to this case, as the titles repeat from case to case
            // while lines of earlier cases may still be in the log.
            return line.find(fmt::format("windowID {} (title=A)", window(unresolved))) != std::string::npos;
        });
        // Checks both directions: a case with an expected line must mention the window, and the
        // ambiguous case must stay silent about it.
        EXPECT_EQ(mentioned, *testCase.expectedLine != '\0') << testCase.name;
        if (*testCase.expectedLine) {
            EXPECT_THAT(lines, Contains(HasSubstr(testCase.expectedLine))) << testCase.name;
        }
        // Loops over a copy, so that removing items cannot disturb the iteration. With the bar
        // emptied, resolved items of this case cannot count as evidence in the next.
        for (const auto& status : std::vector(world.statusItems())) world.removeStatusItem(status.id);
    }
}

TEST_F(MenuBarItemEnumerationTest, AStoredSeedFillsInWhatTheServiceLeftOpenButLendsNoTitle) {
    const sim::Pid controlCenter = launch("com.apple.controlcenter");
    const sim::Pid source = launch("com.example.source");
    const auto seeded = hostedItem(controlCenter, source, "Item-0");
    const auto lookalike = hostedItem(controlCenter, source, "Item-1");
    // Both windows are answered without a source, so whatever source the seeded item ends up with
    // must come from the stored seed.
    answer(window(seeded), std::nullopt);
    answer(window(lookalike), std::nullopt);
    settle();

    // The fingerprint is taken from the live window record after things have settled, so that it
    // describes the window as the pass will find it.
    const auto record = WindowInfo::fromWindowID(bridging, window(seeded));
    ASSERT_TRUE(record);
    const auto owner = SourceProcessIdentity::forPID(workspace, controlCenter);
    const auto identity = SourceProcessIdentity::forPID(workspace, source);
    ASSERT_TRUE(owner && identity);
    // A seed binds a window to its source by more than the number: it also carries the generations
    // of the owning and source processes and a fingerprint of the window.
    const SourcePIDSeed seed{.windowID = window(seeded),
                             .windowOwnerGeneration = owner->generation,
                             .windowFingerprint = *SourcePIDWindowFingerprint::forWindow(*record),
                             .sourceGeneration = identity->generation,
                             .bundleIdentifier = identity->bundleIdentifier,
                             .processName = identity->processName,
                             .capturedAt = WallClock::now()};
    // The seed must be stored before the pass begins, as `enumerate()` is what reads it back.
    SourcePIDSeed::persistSeeds(std::vector{seed}, defaults);

    const auto snapshot = enumerate();

    EXPECT_EQ(itemWithWindow(snapshot, window(seeded)).sourcePID, source);
    // The second item is hosted for the same application, yet stays open: a seed speaks for its
    // own window and is not spread to others.
    EXPECT_EQ(itemWithWindow(snapshot, window(lookalike)).sourcePID, std::nullopt);
    ASSERT_EQ(snapshot.appliedSourcePIDSeeds.size(), 1U);
    EXPECT_EQ(snapshot.appliedSourcePIDSeeds.at(window(seeded)), seed);
    EXPECT_THAT(logged(), Contains(fmt::format(
                              "getMenuBarItems: restored source PIDs for 1 surviving window(s): [{}]", window(seeded))));
}

TEST_F(MenuBarItemEnumerationTest, TheSummaryNamesTheFirstThreeUnresolvedItems) {
    const sim::Pid app = launch("com.example.app");
    // No answers are scripted in this test, so all five items stay without a source.
    for (const char* title : {"A", "B", "C", "D", "E"}) addItem(app, title);

    const auto snapshot = enumerate();

    std::vector<std::string> described;
    // The names are built from the snapshot's own first three items, so the log must follow the
    // snapshot's order. The remaining 5 - 3 = 2 appear only as a number.
    for (std::size_t i = 0; i < 3; ++i) described.push_back(snapshot.items[i].logDescription());
    EXPECT_THAT(logged(), Contains(fmt::format("getMenuBarItems: created 5 items, 5 with nil sourcePID: {} and 2 more",
                                               fmt::join(described, ", "))));
}

TEST_F(MenuBarItemEnumerationTest, RefreshedItemsAreReadAgainWithTheirIndicesKept) {
    const sim::Pid app = launch("com.example.app");
    const auto divider = ownItem("Vell.ControlItem.Hidden");
    const auto kept = addItem(app, "Dup", 10);
    const auto renumbered = addItem(app, "Dup", 20);
    const auto gone = addItem(app, "Gone", 30);
    answerEveryItem();
    // The pass numbers the two "Dup" items 0 and 1. This list is the input of each refresh below,
    // including the entries whose windows have gone by then.
    const auto before = enumerate().items;
    // The window numbers are noted while the items still exist, since they are needed after the
    // removals.
    const WindowID goneWindow = window(gone);
    const WindowID dividerWindow = window(divider);
    world.removeStatusItem(gone);

    const auto refreshed = finish(reader.refreshedItems(before));

    ASSERT_EQ(refreshed.size(), 3U);
    for (const auto& item : refreshed) {
        EXPECT_NE(item.windowID, goneWindow);
        // Refreshed items are paired with their earlier state by window, which works because a
        // refresh only returns items of windows it was given.
        const auto& earlier = *std::find_if(before.begin(), before.end(),
                                            [&](const MenuBarItem& other) { return other.windowID == item.windowID; });
        // The indices come from the earlier list and are not counted anew, so an item's identifier
        // stays the same across a refresh.
        EXPECT_EQ(item.tag.instanceIndex, earlier.tag.instanceIndex);
        EXPECT_EQ(item.sourcePID, earlier.sourcePID);
    }
    // The three windows are the divider and both "Dup" items. Unlike a full pass, a refresh does
    // ask about the divider.
    EXPECT_EQ(sourcePIDRequests().back().size(), 3U) << "one request for the windows that are left";

    // An empty answer to three windows has the wrong length, so the others lose the source they
    // had before instead of keeping an outdated one. The divider still gets the application as its
    // source.
    replyInstead(Pellis::Response::sourcePIDs({}).encoded());
    for (const auto& item : finish(reader.refreshedItems(before))) {
        EXPECT_EQ(item.sourcePID, item.windowID == dividerWindow ? std::optional(vellPid()) : std::nullopt);
    }

    const auto requestsSoFar = itemService.service().requests().size();
    // `gone` was removed earlier, so after this no window of `before` is left.
    for (const auto status : {divider, kept, renumbered}) world.removeStatusItem(status);
    EXPECT_THAT(finish(reader.refreshedItems(before)), IsEmpty());
    EXPECT_EQ(itemService.service().requests().size(), requestsSoFar) << "nothing left to ask about";
}

}  // namespace
}  // namespace vell::test
