/*
 * Covers the smaller decisions behind the saved section order: which items may be recorded or
 * sorted, the short fingerprint of an order, and the names under which Control Center runs. The
 * filter is tested twice, first as a plain function with its sets passed in, then through the
 * keeper, which takes them from the item cache and the trigger sets. Those sets depend on earlier
 * calls, so the order of the updates in the keeper test matters. The fingerprint is compared with
 * fixed values and with a second implementation written here.
 */
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"
#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"
#include "Vell/ItemManager/Layout/SectionOrderKeeper.h"
#include "Vell/ItemManager/TriggerControlledItems.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Namespace = MenuBarItemTag::Namespace;
using Identifiers = std::set<std::string>;
using Bases = std::unordered_set<std::string>;

// A nonzero instance index becomes a suffix of the identifier: index 1 gives
// com.example.app:Item:1, while index 0 gives com.example.app:Item. Passing nullopt as the source
// makes the item unresolved.
MenuBarItem orderItem(std::string title, std::int64_t instanceIndex = 0, std::optional<ProcessID> source = 42) {
    return itemWithTag({Namespace::string("com.example.app"), std::move(title), 7, instanceIndex}, source);
}

MenuBarItem controlCenterItem(std::string title, std::optional<ProcessID> source = 42) {
    return itemWithTag({Namespace::controlCenter(), std::move(title), 9, 0}, source);
}

MenuBarItem fixedItem(const MenuBarItemTag& tag, std::optional<ProcessID> source) { return itemWithTag(tag, source); }

// The three sets are what the filter receives beside the item: the identifiers triggers name, the
// base identifiers passed along with them, and the identifiers of the managed items.
struct FilterCase {
    std::string name;
    MenuBarItem item;
    Identifiers triggers;
    Bases bases;
    Identifiers managed;
    bool isCandidate;
};

// The instance index of an item can differ from the one a trigger names, so a shared base also
// excludes the item, but only when the match is unambiguous. One trigger on Item:2 excludes a lone
// Item:1; with a second managed item or a second trigger on that base, Item:1 remains a candidate.
TEST(SectionOrderFilterTest, DecidesInTheFilterOrder) {
    // The app's own visible control item passes even without a source process, but a trigger
    // naming it still excludes it; the two divider items are refused even with a source.
    const std::string visibleID = MenuBarItemTag::visibleControlItem().tagIdentifier();
    const std::vector<FilterCase> cases = {
        {"resolved item", orderItem("Item"), {}, {}, {}, true},
        {"unresolved item", orderItem("Item", 0, std::nullopt), {}, {}, {}, false},
        {"named by a trigger", orderItem("Item"), {"com.example.app:Item"}, {}, {}, false},
        {"sole item of a base one trigger names under another index", orderItem("Item", 1),
         {"com.example.app:Item:2"}, {"com.example.app:Item"}, {"com.example.app:Item:1"}, false},
        {"a second managed item shares the base", orderItem("Item", 1), {"com.example.app:Item:2"},
         {"com.example.app:Item"}, {"com.example.app:Item:1", "com.example.app:Item"}, true},
        {"two triggers share the base", orderItem("Item", 1), {"com.example.app:Item:2", "com.example.app:Item:3"},
         {"com.example.app:Item"}, {"com.example.app:Item:1"}, true},
        {"nothing managed and one trigger shares the base", orderItem("Item", 1), {"com.example.app:Item:2"},
         {"com.example.app:Item"}, {}, false},
        {"a negative suffix gives the trigger no base", orderItem("Item"), {"com.example.app:Item:-1"},
         {"com.example.app:Item"}, {"com.example.app:Item"}, true},
        {"a suffix that is no number gives the trigger no base", orderItem("Item"), {"com.example.app:Item:x"},
         {"com.example.app:Item"}, {"com.example.app:Item"}, true},
        {"visible control item without source", fixedItem(MenuBarItemTag::visibleControlItem(), std::nullopt), {},
         {}, {}, true},
        {"visible control item under a trigger", fixedItem(MenuBarItemTag::visibleControlItem(), std::nullopt),
         {visibleID}, {}, {}, false},
        {"hidden control item with source", fixedItem(MenuBarItemTag::hiddenControlItem(), 42), {}, {}, {}, false},
        {"always-hidden control item with source", fixedItem(MenuBarItemTag::alwaysHiddenControlItem(), 42), {}, {},
         {}, false},
        {"module title outside Control Center", orderItem("WiFi"), {}, {}, {}, false},
        {"BentoBox title outside Control Center", orderItem("BentoBox-3"), {}, {}, {}, false},
        {"module title in Control Center", controlCenterItem("WiFi"), {}, {}, {}, true},
        {"unresolved module in Control Center", controlCenterItem("WiFi", std::nullopt), {}, {}, {}, false},
        {"another application's spacer", orderItem("Other.Spacer.1"), {}, {}, {}, false},
    };
    for (const FilterCase& test : cases) {
        EXPECT_EQ(isSectionOrderCandidate(test.item, test.triggers, test.bases, test.managed), test.isCandidate)
            << test.name;
    }
}

using SortFilterTest = MenuBarItemManagerTest;

TEST_F(SortFilterTest, TakesItsSetsFromTheCacheAndBothTriggerSets) {
    const MenuBarItem item = orderItem("Item", 1);
    manager->itemCache.set(ItemCache{{{MenuBarSectionName::hidden, {item}}}, 1});
    // A trigger lets go of an item the saved order places: its shield stays.
    manager->layoutStore().savedSectionOrder().set({{"hidden", {"com.example.app:Item:2"}}});
    manager->updateTriggerControlledItems({"com.example.app:Item:2"});
    manager->updateTriggerControlledItems({});
    // The item is Item:1 and the released trigger named Item:2, so the match comes from the shared
    // base alone, through the shield that stays behind.
    EXPECT_FALSE(manager->sectionOrderKeeper().isSortCandidate(item)) << "the one managed item of the trigger's base";

    // The shield is unchanged here; only the second cached item with the same base makes the match
    // ambiguous and lets the item through.
    manager->itemCache.set(ItemCache{{{MenuBarSectionName::visible, {orderItem("Item")}},
                                      {MenuBarSectionName::hidden, {item}}},
                                     1});
    EXPECT_TRUE(manager->sectionOrderKeeper().isSortCandidate(item)) << "two managed items share the base";

    manager->itemCache.set(ItemCache{{{MenuBarSectionName::visible, {orderItem("Item")}}}, 1});
    // A trigger takes the item again under another instance form: its shield goes.
    manager->updateTriggerControlledItems({"com.example.app:Item:1"});
    EXPECT_EQ(manager->triggerControlledItems().restorationShields(), std::set<std::string>());
    // This time the trigger names Item:1 itself, so the item is refused directly, without help
    // from the shield or the base.
    EXPECT_FALSE(manager->sectionOrderKeeper().isSortCandidate(item));
}

// 64-bit FNV-1a over the identifiers, each followed by 0x1F, cut to its low 32 bits.
std::string referenceFingerprint(const std::vector<std::string>& identifiers) {
    // This starting value is the whole result for an empty list: its low half is 84222325, the
    // first expected row.
    std::uint64_t value = 0xCBF29CE484222325ULL;
    // The byte goes in before the multiplication, as FNV-1a requires, and the product wraps at 64
    // bits, which is well defined for an unsigned type.
    const auto mix = [&](unsigned char byte) { value = (value ^ byte) * 0x100000001B3ULL; };
    for (const std::string& identifier : identifiers) {
        // Taken as unsigned, so a byte above 0x7F is not sign-extended into the upper bits of the
        // value.
        for (const char byte : identifier) mix(static_cast<unsigned char>(byte));
        // The separator keeps list boundaries in the hash: without it {"ab"} and {"a", "b"} would
        // feed in the same bytes.
        mix(0x1F);
    }
    // Eight hexadecimal digits and the terminating null.
    char digits[9];
    // Zero padding keeps the length at eight even when the upper digits are zero.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<std::uint32_t>(value));
    return digits;
}

TEST(OrderFingerprintTest, IsTheLowHalfOfFnv1aWithASeparatorAfterEachIdentifier) {
    struct Case {
        std::vector<std::string> identifiers;
        std::string fingerprint;
    };
    // The first three rows are fixed strings, so they hold without the reference above; the others
    // would follow an error made in it.
    const std::vector<Case> cases = {
        {{}, "84222325"},
        {{"com.apple.controlcenter:WiFi"}, "2ca2e38e"},
        {{"com.apple.controlcenter:WiFi", "com.apple.controlcenter:Battery"}, "c106aae5"},
        {{""}, referenceFingerprint({""})},
        {{"com.example.app:Caf\u00e9 \U0001F600"}, referenceFingerprint({"com.example.app:Caf\u00e9 \U0001F600"})},
        {{"a", "b"}, referenceFingerprint({"a", "b"})},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::orderFingerprint(test.identifiers), test.fingerprint)
            << ::testing::PrintToString(test.identifiers);
    }
    // A single empty identifier still adds its separator, so it must differ from an empty list.
    EXPECT_NE(LayoutSolver::orderFingerprint({""}), "84222325");
    EXPECT_NE(LayoutSolver::orderFingerprint({"ab"}), LayoutSolver::orderFingerprint({"a", "b"}));
}

using ControlCenterDisplayNamesTest = MenuBarItemManagerTest;

TEST_F(ControlCenterDisplayNamesTest, NamesEveryRunningControlCenterThatHasAName) {
    EXPECT_THAT(manager->controlCenterDisplayNames(), IsEmpty());

    launchApplication("com.example.other", "Other");
    const sim::Pid controlCenter = launchApplication("com.apple.controlcenter", "Control Center");
    // A second process with the same bundle identifier but no name contributes nothing, not even
    // an empty string.
    launchApplication("com.apple.controlcenter", "");
    EXPECT_THAT(manager->controlCenterDisplayNames(), ElementsAre("Control Center"));

    // The nameless process is still running after this, so the list is empty for lack of a name,
    // not of a process.
    world.quit(controlCenter);
    EXPECT_THAT(manager->controlCenterDisplayNames(), IsEmpty());
}

}  // namespace
}  // namespace vell::test
