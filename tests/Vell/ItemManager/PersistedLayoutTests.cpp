/*
 * Exercises the traffic between LayoutStore's fields and the defaults domain beneath it. The
 * loading tests put a raw property-list value under a key, call a load method and compare the
 * field, the stored value and sometimes the log; the saving tests set fields, save, and read the
 * keys back. Values of the wrong shape are refused whole and left in place, while the new-items
 * placement falls back to an older key. The last two tests need no store and cover the text of the
 * wait-for-relaunch marker, written and parsed.
 */
#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include "Vell/ItemManager/Layout/LayoutSolver+OrderHelpers.h"
#include "Vell/ItemManager/Layout/LayoutStore.h"
#include "Vell/ItemManager/Layout/LayoutStoreValues.h"
#include "Vell/ItemManager/Layout/PendingRelocationValue.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Support/PlistDataOfText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell::test {
namespace {

using test::plistDataOf;

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;
using Relation = NewItemsPlacement::Relation;

// The keys are spelled out here instead of being taken from the store, so a key renamed there
// makes these tests fail. Such a rename would also leave behind whatever is already saved under
// the old name.
constexpr std::string_view kPinnedHiddenKey = "MenuBarItemManager.pinnedHiddenBundleIDs";
constexpr std::string_view kPinnedAlwaysHiddenKey = "MenuBarItemManager.pinnedAlwaysHiddenBundleIDs";
constexpr std::string_view kKnownKey = "MenuBarItemManager.knownItemIdentifiers";
constexpr std::string_view kRelocationsKey = "MenuBarItemManager.pendingRelocations";
constexpr std::string_view kDestinationsKey = "MenuBarItemManager.pendingReturnDestinations";
constexpr std::string_view kSavedOrderKey = "MenuBarItemManager.savedSectionOrder";
constexpr std::string_view kPlacementKey = "NewItemsPlacementData";
constexpr std::string_view kLegacySectionKey = "NewItemsSection";

const std::string kWiFi = "com.apple.controlcenter:WiFi";
const std::string kBattery = "com.apple.controlcenter:Battery";

// Takes PlistValue elements rather than strings, so that a test can slip an integer among them and
// build a malformed array.
PlistValue strings(std::initializer_list<PlistValue> elements) { return PlistArray(elements); }

class PersistedLayoutTest : public MenuBarItemManagerTest {
protected:
    // The names Control Center runs under, as the saved order's pruning is told them.
    std::set<std::string> controlCenterNames;
    // The lambda reads the member whenever it is called, so a test may fill controlCenterNames
    // after the store is built, as long as it does so before loading.
    LayoutStore store{{.defaults = defaults,
                       .log = DiagLog("MenuBarItemManager"),
                       .controlCenterDisplayNames = [this] { return controlCenterNames; }}};

    // Reads the key through the separate defaults tool, so it shows what has left this process and
    // not merely what the defaults object remembers. The result is the tool's own text layout,
    // which is why the expectations contain parentheses, indentation and a final newline.
    std::string toolRead(std::string_view key) const {
        return runTool("defaults", {"read", defaults.domain().name, std::string(key)}).out;
    }

    // Looking consumes the lines: a second call returns only what was logged after the first.
    std::vector<std::string> lines() { return logLines.sinceLastLook(); }
};

// The two pinned keys are judged apart. The integer 3 spoils the entire hidden list, including its
// two good strings, yet the always-hidden list still loads in the same call.
TEST_F(PersistedLayoutTest, EachPinnedKeyLoadsOnlyWhenEveryElementIsAString) {
    defaults.set(kPinnedHiddenKey, strings({"com.example.a", std::int64_t(3), "com.example.b"}));
    // The repeated identifier checks that the field holds distinct values: two stored elements
    // load as one.
    defaults.set(kPinnedAlwaysHiddenKey, strings({"com.example.c", "com.example.c"}));
    store.loadPinnedBundleIDs();
    EXPECT_THAT(store.pinnedHiddenBundleIDs().get(), IsEmpty());
    EXPECT_THAT(store.pinnedAlwaysHiddenBundleIDs().get(), ElementsAre("com.example.c"));
    EXPECT_EQ(defaults.value(kPinnedHiddenKey), strings({"com.example.a", std::int64_t(3), "com.example.b"}))
        << "a malformed value is left as it is";
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(PersistedLayoutTest, KnownIdentifiersOfTheWrongShapeLeaveTheFieldAsItIs) {
    // A value set beforehand tells "left alone" apart from "emptied", which an initially empty
    // field could not show.
    store.knownItemIdentifiers().set({"com.example.app:Old"});
    // A bare string is not taken as a list of one, even though its text would be a valid
    // identifier.
    defaults.set(kKnownKey, std::string("com.example.app:Item"));
    store.loadKnownItemIdentifiers();
    EXPECT_THAT(store.knownItemIdentifiers().get(), ElementsAre("com.example.app:Old"));

    // A well-formed array replaces the field instead of being merged into it:
    // "com.example.app:Old" is gone afterwards.
    defaults.set(kKnownKey, strings({"com.example.app:Item", "com.example.app:Other"}));
    store.loadKnownItemIdentifiers();
    EXPECT_THAT(store.knownItemIdentifiers().get(), ElementsAre("com.example.app:Item", "com.example.app:Other"));
}

TEST_F(PersistedLayoutTest, SetsAreSavedAsArraysOfStrings) {
    store.knownItemIdentifiers().set({"com.example.app:Item"});
    store.pinnedHiddenBundleIDs().set({"com.example.a", "com.example.b"});
    store.saveKnownItemIdentifiers();
    // One call writes both pinned keys.
    store.savePinnedBundleIDs();
    EXPECT_EQ(toolRead(kKnownKey), "(\n    \"com.example.app:Item\"\n)\n");
    EXPECT_EQ(toolRead(kPinnedHiddenKey), "(\n    \"com.example.a\",\n    \"com.example.b\"\n)\n");
    // The always-hidden set was never filled, and it is still written, as an empty array rather
    // than as an absent key.
    EXPECT_EQ(toolRead(kPinnedAlwaysHiddenKey), "(\n)\n");
}

// One load call covers both maps, but each stands or falls by itself. The first half spoils the
// relocations and keeps the destinations good; the second half swaps the roles.
TEST_F(PersistedLayoutTest, PendingMapsLoadWholeOrNotAtAll) {
    // The integer under "x:y" also costs the well-formed "com.example.app:Item" entry, since a
    // partly loaded map is not accepted.
    defaults.set(kRelocationsKey, PlistDictionary{{"com.example.app:Item", "hidden"}, {"x:y", std::int64_t(1)}});
    defaults.set(kDestinationsKey,
                 PlistDictionary{{"com.example.app:Item", PlistDictionary{{"neighbor", "a:b"}, {"position", "left"}}}});
    store.loadPendingRelocations();
    EXPECT_THAT(store.pendingRelocations().get(), IsEmpty());
    EXPECT_EQ(store.pendingReturnDestinations().get(),
              (PendingReturnDestinations{{"com.example.app:Item", {{"neighbor", "a:b"}, {"position", "left"}}}}));

    defaults.set(kRelocationsKey, PlistDictionary{{"com.example.app:Item", "hidden"}});
    // The bad value sits one level down, in the inner dictionary, and still rejects the whole
    // outer map. The destinations from the first half therefore remain, which the size of 1 below
    // confirms.
    defaults.set(kDestinationsKey, PlistDictionary{{"com.example.app:Item", PlistDictionary{{"neighbor", true}}}});
    store.loadPendingRelocations();
    EXPECT_EQ(store.pendingRelocations().get(),
              (std::map<std::string, std::string>{{"com.example.app:Item", "hidden"}}));
    EXPECT_EQ(store.pendingReturnDestinations().get().size(), 1u) << "the earlier value stays";
}

TEST_F(PersistedLayoutTest, PendingMapsAreSavedWhole) {
    // The marker is stored as plain text; saving neither parses nor rewrites it, so the very same
    // string must come back.
    store.pendingRelocations().set({{"com.example.app:Item", "waitForRelaunch:42:hidden:900"}});
    store.pendingReturnDestinations().set({{"com.example.app:Item", {{"neighbor", "a:b"}, {"position", "right"}}}});
    // A single save writes the relocations and the return destinations, each under its own key.
    store.savePendingRelocations();
    EXPECT_EQ(defaults.value(kRelocationsKey),
              PlistValue(PlistDictionary{{"com.example.app:Item", "waitForRelaunch:42:hidden:900"}}));
    EXPECT_EQ(defaults.value(kDestinationsKey),
              PlistValue(PlistDictionary{
                  {"com.example.app:Item", PlistDictionary{{"neighbor", "a:b"}, {"position", "right"}}}}));
}

// One row of the saved-order table: `stored` is put into the defaults, `loaded` is expected both
// in the field and in the defaults afterwards, and `lines` is the exact log output in order.
struct SavedOrderCase {
    std::string name;
    SectionOrder stored;
    SectionOrder loaded;
    std::vector<std::string> lines;
};

TEST_F(PersistedLayoutTest, TheSavedOrderLoadsCanonicalisedAndPrunedAndIsWrittenBackOnlyWhenChanged) {
    const std::string a = "com.example.a:Alpha";
    const std::string b = "com.example.b:Beta";
    // In the second case the repeated `a` goes, and so does hidden's `b`, because visible claims
    // it first: two entries pruned, leaving one in each section. In the third case the agent's
    // namespace is rewritten to its canonical form and nothing is removed, yet the order has
    // changed, so the line reports 0 pruned. The first case changes nothing and logs no pruning
    // line; its fingerprints are literals, so a change in how fingerprints are computed shows up
    // there.
    const std::vector<SavedOrderCase> cases = {
        {"nothing to prune",
         {{"alwaysHidden", {}}, {"visible", {kWiFi, kBattery}}},
         {{"alwaysHidden", {}}, {"visible", {kWiFi, kBattery}}},
         {"INFO Loaded saved section order: alwaysHidden=0 84222325, visible=2 c106aae5"}},
        {"claimed by an earlier section and repeated",
         {{"hidden", {a, a, b}}, {"visible", {b}}},
         {{"hidden", {a}}, {"visible", {b}}},
         {"INFO Pruned 2 unmatchable entr(y/ies) from the saved section order",
          "INFO Loaded saved section order: hidden=1 " + LayoutSolver::orderFingerprint({a}) + ", visible=1 " +
              LayoutSolver::orderFingerprint({b})}},
        {"only an alias rewritten",
         {{"hidden", {"at.obdev.littlesnitch.agent:Snitch"}}},
         {{"hidden", {"at.obdev.littlesnitch:Snitch"}}},
         {"INFO Pruned 0 unmatchable entr(y/ies) from the saved section order",
          "INFO Loaded saved section order: hidden=1 " +
              LayoutSolver::orderFingerprint({"at.obdev.littlesnitch:Snitch"})}},
    };
    for (const SavedOrderCase& test : cases) {
        defaults.set(kSavedOrderKey, LayoutStoreValues::dictionaryOfStringArraysValue(test.stored));
        store.loadSavedSectionOrder();
        EXPECT_EQ(store.savedSectionOrder().get(), test.loaded) << test.name;
        // For the two cases that change the order, this holds only if the load wrote the cleaned
        // order back under the same key.
        EXPECT_EQ(defaults.value(kSavedOrderKey), LayoutStoreValues::dictionaryOfStringArraysValue(test.loaded))
            << test.name;
        // Each round takes its own lines, so the comparison is not disturbed by the cases before
        // it.
        EXPECT_EQ(lines(), test.lines) << test.name;
    }
}

TEST_F(PersistedLayoutTest, ASavedOrderOfTheWrongShapeIsIgnoredSilently) {
    // An order already in memory must survive the failed load, so the field starts with one that
    // differs from the stored value.
    store.savedSectionOrder().set({{"visible", {kWiFi}}});
    // A single integer inside one section's array makes the whole dictionary unacceptable. The
    // stored value must then stay untouched, since writing back would destroy data the store could
    // not read.
    const PlistValue malformed = PlistDictionary{{"hidden", strings({"com.example.a:Alpha", std::int64_t(2)})}};
    defaults.set(kSavedOrderKey, malformed);
    store.loadSavedSectionOrder();
    EXPECT_EQ(store.savedSectionOrder().get(), (SectionOrder{{"visible", {kWiFi}}}));
    EXPECT_EQ(defaults.value(kSavedOrderKey), malformed);
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(PersistedLayoutTest, TheSavedOrderIsPrunedWithTheRunningControlCentersName) {
    // Set before the load, because the pruning asks for the names while loading. The entry whose
    // namespace is that display name is dropped, while the one under com.apple.controlcenter
    // stays.
    controlCenterNames = {"Control Center"};
    defaults.set(kSavedOrderKey,
                 LayoutStoreValues::dictionaryOfStringArraysValue({{"hidden", {kWiFi, "Control Center:Item-3"}}}));
    store.loadSavedSectionOrder();
    EXPECT_EQ(store.savedSectionOrder().get(), (SectionOrder{{"hidden", {kWiFi}}}));
}

// An empty `data` or `legacy` means that the key is absent, not that it holds an empty value.
struct PlacementLoadCase {
    std::string name;
    std::optional<PlistValue> data;
    std::optional<std::string> legacy;
    NewItemsPlacement loaded;
};

TEST_F(PersistedLayoutTest, ThePlacementLoadsFromItsRecordElseFromTheLegacyKeyWithoutWriting) {
    const auto hiddenDefault = NewItemsPlacement{"hidden", std::nullopt, Relation::sectionDefault};
    // A record counts only as a whole: with a missing section key, an unknown relation, an anchor
    // that is not a string, or text that is not JSON, nothing of it is used. In "unknown relation"
    // the record says visible, but the result is alwaysHidden from the legacy key. That key
    // supplies just a section, always with sectionDefault and no anchor, and must match exactly,
    // so "Hidden" ends at the hidden default. An unrecognised section key within a sound record is
    // kept as it is. JSON held as a string rather than as data is no record.
    const std::vector<PlacementLoadCase> cases = {
        {"record with anchor",
         plistDataOf(R"({"sectionKey":"visible","anchorIdentifier":"a:b","relation":"rightOfAnchor"})"), "alwaysHidden",
         {"visible", "a:b", Relation::rightOfAnchor}},
        {"record without anchor", plistDataOf(R"({"relation":"leftOfAnchor","sectionKey":"hidden"})"), std::nullopt,
         {"hidden", std::nullopt, Relation::leftOfAnchor}},
        {"unknown section key kept", plistDataOf(R"({"sectionKey":"middle","relation":"sectionDefault"})"), std::nullopt,
         {"middle", std::nullopt, Relation::sectionDefault}},
        {"no record, legacy always-hidden", std::nullopt, "alwaysHidden",
         {"alwaysHidden", std::nullopt, Relation::sectionDefault}},
        {"no record, legacy visible", std::nullopt, "visible", {"visible", std::nullopt, Relation::sectionDefault}},
        {"no record, capitalised legacy", std::nullopt, "Hidden", hiddenDefault},
        {"no record, no legacy", std::nullopt, std::nullopt, hiddenDefault},
        {"unknown relation", plistDataOf(R"({"sectionKey":"visible","relation":"above"})"), "alwaysHidden",
         {"alwaysHidden", std::nullopt, Relation::sectionDefault}},
        {"no section key", plistDataOf(R"({"relation":"sectionDefault"})"), "visible",
         {"visible", std::nullopt, Relation::sectionDefault}},
        {"anchor of the wrong type", plistDataOf(R"({"sectionKey":"visible","anchorIdentifier":3,"relation":"leftOfAnchor"})"),
         std::nullopt, hiddenDefault},
        {"not JSON", plistDataOf("{"), "visible", {"visible", std::nullopt, Relation::sectionDefault}},
        {"not data", PlistValue(std::string(R"({"sectionKey":"visible","relation":"sectionDefault"})")), std::nullopt,
         hiddenDefault},
    };
    for (const PlacementLoadCase& test : cases) {
        // The cases share one defaults domain, so both keys are cleared first; otherwise a case
        // without a record would load the one left by its predecessor.
        defaults.remove(kPlacementKey);
        defaults.remove(kLegacySectionKey);
        if (test.data) defaults.set(kPlacementKey, *test.data);
        if (test.legacy) defaults.set(kLegacySectionKey, *test.legacy);
        // None of the expected results carries the anchor "stale", so a load that leaves the field
        // alone fails in every case, including those that end at the default.
        store.newItemsPlacement().set({"visible", "stale", Relation::leftOfAnchor});
        store.loadNewItemsPlacement();
        EXPECT_EQ(store.newItemsPlacement().get(), test.loaded) << test.name;
        // An absent key reads as an empty optional, so this also catches a load that saves the
        // fallback it has just worked out.
        EXPECT_EQ(defaults.value(kPlacementKey), test.data) << test.name << ": nothing written";
    }
}

TEST_F(PersistedLayoutTest, SavingThePlacementWritesTheLegacyKeyAndTheRecordAsData) {
    store.newItemsPlacement().set({"alwaysHidden", "com.example.app:Item", Relation::leftOfAnchor});
    store.saveNewItemsPlacement();
    // The legacy key receives the section alone; the anchor and the relation live only in the
    // record.
    EXPECT_EQ(toolRead(kLegacySectionKey), "alwaysHidden\n");
    // Data, shown as its bytes: the JSON text begins {".
    EXPECT_THAT(toolRead(kPlacementKey), ::testing::StartsWith("<7b22"));

    // A second store over the same defaults starts without the first one's memory, so an equal
    // placement must have come through the saved record, anchor and relation included.
    LayoutStore reloaded(
        {.defaults = defaults, .log = DiagLog("MenuBarItemManager"), .controlCenterDisplayNames = {}});
    reloaded.loadNewItemsPlacement();
    EXPECT_EQ(reloaded.newItemsPlacement().get(), store.newItemsPlacement().get());
}

TEST_F(PersistedLayoutTest, APlacementThatCannotBeEncodedRemovesItsRecord) {
    // An older, valid record is in place first, so that its removal can be seen.
    defaults.set(kPlacementKey, plistDataOf(R"({"sectionKey":"visible","relation":"sectionDefault"})"));
    // The byte 0xff never occurs in valid UTF-8, so this anchor cannot be written as JSON text.
    store.newItemsPlacement().set({"hidden", std::string("com.example.app:\xff"), Relation::rightOfAnchor});
    store.saveNewItemsPlacement();
    EXPECT_EQ(defaults.stringValue(kLegacySectionKey), "hidden");
    // Keeping the old record would make the next load return visible, at odds with the section
    // just saved. With the record gone, loading falls back to the legacy key and finds hidden.
    EXPECT_FALSE(defaults.value(kPlacementKey).has_value());
}

using Marker = WaitForRelaunchMarker;

// Truncation goes toward zero: 900,900 ms becomes 900, and -1,500 ms becomes -1 where rounding
// down would give -2. The second case also writes the largest 32-bit unsigned number in full,
// without a sign.
TEST(WaitForRelaunchMarkerTest, IsWrittenWithAllThreePartsAndTheSecondsTruncated) {
    using std::chrono::milliseconds;
    EXPECT_EQ(MenuBarItemManager::makeWaitForRelaunchMarker(42, MenuBarSectionName::hidden,
                                                            WallInstant(milliseconds(900'900))),
              "waitForRelaunch:42:hidden:900");
    EXPECT_EQ(MenuBarItemManager::makeWaitForRelaunchMarker(4294967295u, MenuBarSectionName::alwaysHidden,
                                                            WallInstant(milliseconds(-1'500))),
              "waitForRelaunch:4294967295:alwaysHidden:-1");
}

TEST(WaitForRelaunchMarkerTest, ParsesTwoOrThreePartsAndRejectsAnythingElse) {
    using std::chrono::seconds;
    using std::chrono::sys_seconds;
    struct Case {
        std::string text;
        std::optional<Marker> marker;
    };
    // The number and the section are required, the time is not. An empty third part, "soon" or
    // "12:34" leaves the marker standing without a time, while "-5" is a valid time before the
    // epoch. The number must fit 32 unsigned bits: 4294967295 passes and 4294967296 is refused, as
    // are -1 and an empty part, though 0 is accepted. The prefix and the section name are both
    // case-sensitive.
    const std::vector<Case> cases = {
        {"waitForRelaunch:42:hidden:900", Marker{42, MenuBarSectionName::hidden, sys_seconds(seconds(900))}},
        {"waitForRelaunch:42:hidden", Marker{42, MenuBarSectionName::hidden, std::nullopt}},
        {"waitForRelaunch:42:hidden:", Marker{42, MenuBarSectionName::hidden, std::nullopt}},
        {"waitForRelaunch:42:hidden:12:34", Marker{42, MenuBarSectionName::hidden, std::nullopt}},
        {"waitForRelaunch:42:visible:soon", Marker{42, MenuBarSectionName::visible, std::nullopt}},
        {"waitForRelaunch:0:alwaysHidden:-5", Marker{0, MenuBarSectionName::alwaysHidden, sys_seconds(seconds(-5))}},
        {"waitForRelaunch:4294967295:hidden", Marker{4294967295u, MenuBarSectionName::hidden, std::nullopt}},
        {"waitForRelaunch::hidden:900", std::nullopt},
        {"waitForRelaunch:-1:hidden:900", std::nullopt},
        {"waitForRelaunch:4294967296:hidden:900", std::nullopt},
        {"waitForRelaunch:42:Hidden:900", std::nullopt},
        {"waitForRelaunch:42", std::nullopt},
        {"waitForRelaunch:", std::nullopt},
        {"WaitForRelaunch:42:hidden:900", std::nullopt},
        {"hidden", std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(WaitForRelaunchMarker::parse(test.text), test.marker) << test.text;
    }
}

}  // namespace
}  // namespace vell::test
