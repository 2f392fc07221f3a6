/*
 * Checks what the manager decides for a list of triggers before anything is moved: who owns an
 * item, who hides it, which labels override whom and which items count as controlled. The tests
 * build triggers from short target names, give the manager a host double with chosen items, and
 * mostly call resolvePriorityActions with a hand-made SystemState, so no application has to be
 * launched. Helpers turn the resulting maps and sets, keyed by UUID, into short texts that a table
 * row can state. The list order of the triggers is their priority, so the letters A, B and on also
 * rank them.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Vell/Automation/LetteredTrigger.h"
#include "tests/Vell/Automation/TriggerMoveHostDouble.h"

#include <gmock/gmock.h>

#include <sstream>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A target by short name: "a" is "com.x:a"; "~a" an identifier no item has, with the base "com.x:a".
TriggerTargetItem decisionTarget(const std::string& name) {
    // The identifier ends in ":9", which no test item uses, so such a target can resolve through
    // its base alone: "~a" gives "com.x:a:9" with the base "com.x:a".
    if (name.starts_with('~')) return {.identifier = "com.x:" + name.substr(1) + ":9", .baseIdentifier = "com.x:" + name.substr(1)};
    // An empty name must stay an empty identifier rather than become the bare prefix, because the
    // table has a row for a target without identifier.
    return {.identifier = name.empty() ? "" : "com.x:" + name};
}

// A trigger named by its letter, active while the application "app.<letter>" runs.
MenuBarItemTrigger decisionTrigger(char letter, const std::vector<std::string>& targets) {
    // The id comes from the letter, so a trigger built again for the same letter can be matched
    // with the manager's copy.
    MenuBarItemTrigger trigger{.id = letteredTriggerID(letter),
                               .name = std::string(1, letter),
                               .condition = {cnd::AppRunning{std::string("app.") + letter}}};
    // The list needs at least one name, since front() on an empty vector is undefined. The first
    // target fills the trigger's own fields and the others go to additionalItems in their order,
    // so {"a", "z", "b"} has "a" as main item.
    const TriggerTargetItem main = decisionTarget(targets.front());
    trigger.itemIdentifier = main.identifier;
    trigger.itemBaseIdentifier = main.baseIdentifier;
    for (std::size_t index = 1; index < targets.size(); ++index) trigger.additionalItems.push_back(decisionTarget(targets[index]));
    return trigger;
}

// Cuts the first six characters without comparing them, so "com.x:a:1" becomes "a:1". An
// identifier shorter than the prefix would make substr throw.
std::string shortName(const std::string& identifier) { return identifier.substr(std::string("com.x:").size()); }

class TriggerDecisionsTest : public sim::test::SimulatedMacTest {
protected:
    FreshStandardDefaults standardDefaults;
    // The monitor reads the simulated platform and the flags go to fresh defaults, so no setting
    // carries over from one test to the next.
    MenuBarItemTriggersManager manager{SystemStateMonitor::Dependencies::of(platform), standardDefaults.defaults(), false};
    std::shared_ptr<TriggerMoveHostDouble> host = std::make_shared<TriggerMoveHostDouble>();

    TriggerDecisionsTest() {
        // One feature on and one off is what the gating rows rest on: an AppRunning condition may
        // count, while a VPNActive condition bars its trigger.
        manager.featureFlags().setEnabled(true, TriggerFeature::appRunning);
        manager.featureFlags().setEnabled(false, TriggerFeature::vpn);
        manager.setMoveHost(host);
    }
    // Every list change schedules an evaluation: it runs out before the loop ends.
    ~TriggerDecisionsTest() override { time.advance(1h); }

    // Each trigger's letter, the sign of its action and its items: "A+a,b B-c".
    static std::string actionsText(const MenuBarItemTriggersManager::PriorityDecisions& decisions,
                                   const std::vector<MenuBarItemTrigger>& triggers) {
        std::ostringstream text;
        // Walks the trigger list instead of the actions, so the text follows priority and not the
        // order of the ids. A trigger without an action leaves no trace in the text.
        for (const MenuBarItemTrigger& trigger : triggers) {
            const auto action = decisions.actions.find(trigger.id);
            if (action == decisions.actions.end()) continue;
            text << (text.tellp() > 0 ? " " : "") << trigger.name << (action->second.reveal ? '+' : '-');
            for (std::size_t index = 0; index < action->second.identifiers.size(); ++index) {
                text << (index ? "," : "") << shortName(action->second.identifiers[index]);
            }
        }
        return text.str();
    }
    // The letters come out in list order whatever the order of the set. An id that belongs to none
    // of the triggers adds nothing.
    static std::string lettersOf(const std::set<UUID>& ids, const std::vector<MenuBarItemTrigger>& triggers) {
        std::string letters;
        for (const MenuBarItemTrigger& trigger : triggers) {
            if (ids.contains(trigger.id)) letters += trigger.name;
        }
        return letters;
    }
    static SystemState running(const std::string& letters) {
        SystemState state;
        for (char letter : letters) state.runningAppBundleIDs.insert(std::string("app.") + letter);
        return state;
    }
};

// One row of the ownership table. Triggers are lettered by position, so targets[1] belongs to B,
// and the texts active, disabled and gated list the letters they apply to. An empty text means
// none.
struct DecisionCase {
    const char* name;
    std::vector<std::vector<std::string>> targets;  // per trigger A, B, …
    std::vector<std::string> present;
    std::string active;
    std::string actions;
    std::string overriddenBy;  // "B<A" when A's label is among B's overriding names
    std::string unavailable;
    std::string disabled = "";
    std::string gated = "";
};

// An active trigger takes the items that no earlier active one holds, and an inactive one may hide
// just what is left. With A on a and b inactive and B on b active, B reveals b although it comes
// later, and A hides a alone: "A-a B+b". A base shared by a:1 and a:2 is ambiguous, so its trigger
// is unavailable.
TEST_F(TriggerDecisionsTest, EarliestActiveTriggerOwnsAnItemAndEarliestInactiveOneHidesTheRest) {
    const std::vector<DecisionCase> cases = {
        {"two active on one item", {{"a"}, {"a"}}, {"a"}, "AB", "A+a", "B<A", ""},
        {"active after inactive", {{"a"}, {"a"}}, {"a"}, "B", "B+a", "", ""},
        {"active before inactive", {{"a"}, {"a"}}, {"a"}, "A", "A+a", "", ""},
        {"two inactive", {{"a"}, {"a"}}, {"a"}, "", "A-a", "", ""},
        {"partly overridden", {{"a"}, {"a", "b"}}, {"a", "b"}, "AB", "A+a B+b", "B<A", ""},
        {"inactive hides what no active owns", {{"a", "b"}, {"b"}}, {"a", "b"}, "B", "A-a B+b", "", ""},
        {"absent target skipped", {{"a", "z", "b"}}, {"a", "b"}, "A", "A+a,b", "", ""},
        {"repeated target once", {{"a", "a"}}, {"a"}, "A", "A+a", "", ""},
        {"nothing present", {{"z"}, {"a"}}, {"a"}, "AB", "B+a", "", "A"},
        {"base of one item", {{"~a"}}, {"a:1"}, "A", "A+a:1", "", ""},
        {"base of two items", {{"~a"}}, {"a:1", "a:2"}, "A", "", "", "A"},
        {"empty target", {{""}}, {"a"}, "A", "", "", ""},
        {"disabled skipped", {{"a"}, {"a"}}, {"a"}, "AB", "B+a", "", "", "A"},
        {"feature-gated skipped", {{"a"}, {"a"}}, {"a"}, "AB", "B+a", "", "", "", "A"},
    };
    for (const DecisionCase& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<MenuBarItemTrigger> triggers;
        for (std::size_t index = 0; index < row.targets.size(); ++index) {
            MenuBarItemTrigger trigger = decisionTrigger(static_cast<char>('A' + index), row.targets[index]);
            // An empty text contains no letter, so find gives npos and the trigger stays enabled
            // in rows that leave the field out.
            trigger.isEnabled = row.disabled.find(trigger.name) == std::string::npos;
            if (row.gated.find(trigger.name) != std::string::npos) {
                // Active but for its gate.
                trigger.additionalConditions.push_back({cnd::VPNActive{}});
                // With any, the running application would be enough to make the trigger active, so
                // the switched off feature is what skips it and not a condition that fails.
                trigger.combinator = TriggerCombinator::any;
            }
            triggers.push_back(std::move(trigger));
        }
        manager.setTriggers(triggers);
        host->setItems(row.present);
        // The items are read after setItems and the state is passed in directly, so the row
        // depends on neither the scheduled evaluation nor the monitor.
        const auto decisions = manager.resolvePriorityActions(running(row.active), manager.presentItems(), WallClock::now());
        EXPECT_EQ(actionsText(decisions, triggers), row.actions);
        std::string overridden;
        // No row expects more than one overridden trigger, so the entries need no separator: B
        // overridden by A reads "B<A".
        for (const auto& [id, names] : decisions.overridingNames) {
            overridden += lettersOf({id}, triggers) + "<";
            for (const std::string& name : names) overridden += name;
        }
        EXPECT_EQ(overridden, row.overriddenBy);
        EXPECT_EQ(lettersOf(decisions.unavailable, triggers), row.unavailable);
    }
}

// E shares an item with four earlier active triggers and keeps just e. A and D both come down to
// the label "Work", which is listed once. By code point "C" precedes "W" and capitals precede
// small letters, hence the Clock label, "Work", "apple".
TEST_F(TriggerDecisionsTest, OverridingNamesAreLabelsOnceEachInCodePointOrder) {
    MenuBarItemTrigger work = decisionTrigger('A', {"a"});
    work.name = " Work\t";
    MenuBarItemTrigger blank = decisionTrigger('B', {"b"});
    // A name of spaces trims to nothing, so the label is built from the item's display name
    // instead.
    blank.name = "  ";
    blank.itemDisplayName = "Clock";
    MenuBarItemTrigger lower = decisionTrigger('C', {"c"});
    lower.name = "apple";
    MenuBarItemTrigger sameLabel = decisionTrigger('D', {"d"});
    sameLabel.name = "Work";
    MenuBarItemTrigger overridden = decisionTrigger('E', {"a", "b", "c", "d", "e"});
    manager.setTriggers({work, blank, lower, sameLabel, overridden});
    host->setItems({"a", "b", "c", "d", "e"});
    const auto decisions = manager.resolvePriorityActions(running("ABCDE"), manager.presentItems(), WallClock::now());
    EXPECT_THAT(decisions.overridingNames.at(overridden.id),
                ElementsAre(manager.triggerLabel(blank), "Work", "apple"));
    EXPECT_THAT(manager.triggerLabel(blank), ::testing::StartsWith("Clock: "));
    EXPECT_EQ(decisions.actions.at(overridden.id).identifiers, std::vector<std::string>{"com.x:e"});
}

// U+3000 and U+00A0 are space separators too, so they go from the ends like a plain space. A line
// feed is not one and stays, as do the two spaces inside a name.
TEST_F(TriggerDecisionsTest, LabelTrimsTabsAndSpaceSeparatorsButKeepsLineBreaks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\t Work \t", "Work"},
        {"\u3000Work\u00a0", "Work"},
        {"\nWork\n", "\nWork\n"},
        {"Two  words", "Two  words"},
    };
    for (const auto& [name, label] : cases) {
        MenuBarItemTrigger trigger = decisionTrigger('A', {"a"});
        trigger.name = name;
        EXPECT_EQ(manager.triggerLabel(trigger), label) << name;
    }
}

TEST_F(TriggerDecisionsTest, TargetsResolveByIdentifierElseByTheOnlyItemOfTheirBase) {
    // Each pair is an identifier and its base. Two items share "com.x:q" on purpose, to show which
    // of their bases counts.
    host->items = {{"com.x:q", "com.x:first"}, {"com.x:q", "com.x:second"}, {"com.x:a:1", "com.x:a"}};
    const auto present = manager.presentItems();
    const std::vector<std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>> cases = {
        {"", "com.x:a", std::nullopt},
        {"com.x:q", std::nullopt, "com.x:q"},
        {"com.x:a:7", "com.x:a", "com.x:a:1"},
        {"com.x:a:7", std::nullopt, std::nullopt},
        {"com.x:z", "com.x:first", "com.x:q"},
        // Items sharing an identifier keep the first one's base.
        {"com.x:z", "com.x:second", std::nullopt},
    };
    // The exact identifier wins, else the base must lead to one item: "com.x:a:7" with the base
    // "com.x:a" finds "com.x:a:1", but without a base finds nothing. An empty identifier resolves
    // to nothing even when its base would match.
    for (const auto& [identifier, base, resolved] : cases) {
        EXPECT_EQ(MenuBarItemTriggersManager::resolveTargetIdentifier(identifier, base, present), resolved) << identifier;
    }
}

// Being active does not matter here: no application runs, yet A's item is controlled. The disabled
// B and the gated C contribute nothing, D's "~d" resolves to d:2, its absent z drops out, and the
// shared a appears once.
TEST_F(TriggerDecisionsTest, ControlledItemsAreThoseEnabledAllowedTriggersTarget) {
    MenuBarItemTrigger inactive = decisionTrigger('A', {"a"});
    MenuBarItemTrigger disabled = decisionTrigger('B', {"b"});
    disabled.isEnabled = false;
    MenuBarItemTrigger gated = decisionTrigger('C', {"c"});
    gated.additionalConditions.push_back({cnd::VPNActive{}});
    MenuBarItemTrigger later = decisionTrigger('D', {"a", "~d", "z"});
    host->setItems({"a", "b", "c", "d:2"});
    int announcements = 0;
    const Subscription observer = manager.controlledIdentifiers().observe([&](const auto&) { ++announcements; });
    manager.setTriggers({inactive, disabled, gated, later});
    EXPECT_THAT(manager.controlledIdentifiers().get(), ElementsAre("com.x:a", "com.x:d:2"));
    // An equal list gives an equal set of identifiers, which is not announced again, so the count
    // stays at one.
    manager.setTriggers({inactive, disabled, gated, later});
    EXPECT_EQ(announcements, 1);

    // A and D both target this item, and the earlier trigger in the list is the one returned.
    EXPECT_EQ(manager.triggerForItemIdentifier("com.x:a"), inactive);
    EXPECT_EQ(manager.triggerForItemIdentifier("com.x:d:2"), later);
    EXPECT_EQ(manager.triggerForItemIdentifier("com.x:b"), std::nullopt);
    EXPECT_EQ(manager.triggerForItemIdentifier("com.x:c"), std::nullopt);
    EXPECT_EQ(manager.triggerForItemIdentifier(""), std::nullopt);

    // The manager does not keep the host alive. Once the fixture lets go there are no items for a
    // target to resolve to, so both the set and the lookup come out empty.
    host.reset();
    manager.setTriggers({inactive});
    EXPECT_THAT(manager.controlledIdentifiers().get(), IsEmpty());
    EXPECT_EQ(manager.triggerForItemIdentifier("com.x:a"), std::nullopt);
}

}  // namespace
}  // namespace vell::test
