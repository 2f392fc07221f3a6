#include "tests/Vell/ItemManager/MenuBarItemManagerFixture.h"

#include "Vell/ItemManager/LayoutStoreValues.h"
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

PlistValue strings(std::initializer_list<PlistValue> elements) { return PlistArray(elements); }

class PersistedLayoutTest : public MenuBarItemManagerTest {
protected:
    std::string toolRead(std::string_view key) const {
        return runTool("defaults", {"read", defaults.domain().name, std::string(key)}).out;
    }

    std::vector<std::string> lines() { return logLines.sinceLastLook(); }
};

TEST_F(PersistedLayoutTest, EachPinnedKeyLoadsOnlyWhenEveryElementIsAString) {
    defaults.set(kPinnedHiddenKey, strings({"com.example.a", std::int64_t(3), "com.example.b"}));
    defaults.set(kPinnedAlwaysHiddenKey, strings({"com.example.c", "com.example.c"}));
    manager->loadPinnedBundleIDs();
    EXPECT_THAT(manager->pinnedHiddenBundleIDs.get(), IsEmpty());
    EXPECT_THAT(manager->pinnedAlwaysHiddenBundleIDs.get(), ElementsAre("com.example.c"));
    EXPECT_EQ(defaults.value(kPinnedHiddenKey), strings({"com.example.a", std::int64_t(3), "com.example.b"}))
        << "a malformed value is left as it is";
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(PersistedLayoutTest, KnownIdentifiersOfTheWrongShapeLeaveTheFieldAsItIs) {
    manager->knownItemIdentifiers.set({"com.example.app:Old"});
    defaults.set(kKnownKey, std::string("com.example.app:Item"));
    manager->loadKnownItemIdentifiers();
    EXPECT_THAT(manager->knownItemIdentifiers.get(), ElementsAre("com.example.app:Old"));

    defaults.set(kKnownKey, strings({"com.example.app:Item", "com.example.app:Other"}));
    manager->loadKnownItemIdentifiers();
    EXPECT_THAT(manager->knownItemIdentifiers.get(), ElementsAre("com.example.app:Item", "com.example.app:Other"));
}

TEST_F(PersistedLayoutTest, SetsAreSavedAsArraysOfStrings) {
    manager->knownItemIdentifiers.set({"com.example.app:Item"});
    manager->pinnedHiddenBundleIDs.set({"com.example.a", "com.example.b"});
    manager->saveKnownItemIdentifiers();
    manager->savePinnedBundleIDs();
    EXPECT_EQ(toolRead(kKnownKey), "(\n    \"com.example.app:Item\"\n)\n");
    EXPECT_EQ(toolRead(kPinnedHiddenKey), "(\n    \"com.example.a\",\n    \"com.example.b\"\n)\n");
    EXPECT_EQ(toolRead(kPinnedAlwaysHiddenKey), "(\n)\n");
}

TEST_F(PersistedLayoutTest, PendingMapsLoadWholeOrNotAtAll) {
    defaults.set(kRelocationsKey, PlistDictionary{{"com.example.app:Item", "hidden"}, {"x:y", std::int64_t(1)}});
    defaults.set(kDestinationsKey,
                 PlistDictionary{{"com.example.app:Item", PlistDictionary{{"neighbor", "a:b"}, {"position", "left"}}}});
    manager->loadPendingRelocations();
    EXPECT_THAT(manager->pendingRelocations.get(), IsEmpty());
    EXPECT_EQ(manager->pendingReturnDestinations.get(),
              (PendingReturnDestinations{{"com.example.app:Item", {{"neighbor", "a:b"}, {"position", "left"}}}}));

    defaults.set(kRelocationsKey, PlistDictionary{{"com.example.app:Item", "hidden"}});
    defaults.set(kDestinationsKey, PlistDictionary{{"com.example.app:Item", PlistDictionary{{"neighbor", true}}}});
    manager->loadPendingRelocations();
    EXPECT_EQ(manager->pendingRelocations.get(), (std::map<std::string, std::string>{{"com.example.app:Item", "hidden"}}));
    EXPECT_EQ(manager->pendingReturnDestinations.get().size(), 1u) << "the earlier value stays";
}

TEST_F(PersistedLayoutTest, PendingMapsAreSavedWhole) {
    manager->pendingRelocations.set({{"com.example.app:Item", "waitForRelaunch:42:hidden:900"}});
    manager->pendingReturnDestinations.set({{"com.example.app:Item", {{"neighbor", "a:b"}, {"position", "right"}}}});
    manager->savePendingRelocations();
    EXPECT_EQ(defaults.value(kRelocationsKey),
              PlistValue(PlistDictionary{{"com.example.app:Item", "waitForRelaunch:42:hidden:900"}}));
    EXPECT_EQ(defaults.value(kDestinationsKey),
              PlistValue(PlistDictionary{
                  {"com.example.app:Item", PlistDictionary{{"neighbor", "a:b"}, {"position", "right"}}}}));
}

struct SavedOrderCase {
    std::string name;
    SectionOrder stored;
    SectionOrder loaded;
    std::vector<std::string> lines;
};

TEST_F(PersistedLayoutTest, TheSavedOrderLoadsCanonicalisedAndPrunedAndIsWrittenBackOnlyWhenChanged) {
    const std::string a = "com.example.a:Alpha";
    const std::string b = "com.example.b:Beta";
    const std::vector<SavedOrderCase> cases = {
        {"nothing to prune",
         {{"alwaysHidden", {}}, {"visible", {kWiFi, kBattery}}},
         {{"alwaysHidden", {}}, {"visible", {kWiFi, kBattery}}},
         {"INFO Loaded saved section order: alwaysHidden=0 84222325, visible=2 c106aae5"}},
        {"claimed by an earlier section and repeated",
         {{"hidden", {a, a, b}}, {"visible", {b}}},
         {{"hidden", {a}}, {"visible", {b}}},
         {"INFO Pruned 2 unmatchable entr(y/ies) from the saved section order",
          "INFO Loaded saved section order: hidden=1 " + MenuBarItemManager::orderFingerprint({a}) + ", visible=1 " +
              MenuBarItemManager::orderFingerprint({b})}},
        {"only an alias rewritten",
         {{"hidden", {"at.obdev.littlesnitch.agent:Snitch"}}},
         {{"hidden", {"at.obdev.littlesnitch:Snitch"}}},
         {"INFO Pruned 0 unmatchable entr(y/ies) from the saved section order",
          "INFO Loaded saved section order: hidden=1 " +
              MenuBarItemManager::orderFingerprint({"at.obdev.littlesnitch:Snitch"})}},
    };
    for (const SavedOrderCase& test : cases) {
        defaults.set(kSavedOrderKey, LayoutStoreValues::dictionaryOfStringArraysValue(test.stored));
        manager->loadSavedSectionOrder();
        EXPECT_EQ(manager->savedSectionOrder.get(), test.loaded) << test.name;
        EXPECT_EQ(defaults.value(kSavedOrderKey), LayoutStoreValues::dictionaryOfStringArraysValue(test.loaded))
            << test.name;
        EXPECT_EQ(lines(), test.lines) << test.name;
    }
}

TEST_F(PersistedLayoutTest, ASavedOrderOfTheWrongShapeIsIgnoredSilently) {
    manager->savedSectionOrder.set({{"visible", {kWiFi}}});
    const PlistValue malformed = PlistDictionary{{"hidden", strings({"com.example.a:Alpha", std::int64_t(2)})}};
    defaults.set(kSavedOrderKey, malformed);
    manager->loadSavedSectionOrder();
    EXPECT_EQ(manager->savedSectionOrder.get(), (SectionOrder{{"visible", {kWiFi}}}));
    EXPECT_EQ(defaults.value(kSavedOrderKey), malformed);
    EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(PersistedLayoutTest, TheSavedOrderIsPrunedWithTheRunningControlCentersName) {
    launchApplication("com.apple.controlcenter", "Control Center");
    defaults.set(kSavedOrderKey,
                 LayoutStoreValues::dictionaryOfStringArraysValue({{"hidden", {kWiFi, "Control Center:Item-3"}}}));
    manager->loadSavedSectionOrder();
    EXPECT_EQ(manager->savedSectionOrder.get(), (SectionOrder{{"hidden", {kWiFi}}}));
}

struct PlacementLoadCase {
    std::string name;
    std::optional<PlistValue> data;
    std::optional<std::string> legacy;
    NewItemsPlacement loaded;
};

TEST_F(PersistedLayoutTest, ThePlacementLoadsFromItsRecordElseFromTheLegacyKeyWithoutWriting) {
    const auto hiddenDefault = NewItemsPlacement{"hidden", std::nullopt, Relation::sectionDefault};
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
        defaults.remove(kPlacementKey);
        defaults.remove(kLegacySectionKey);
        if (test.data) defaults.set(kPlacementKey, *test.data);
        if (test.legacy) defaults.set(kLegacySectionKey, *test.legacy);
        manager->newItemsPlacement.set({"visible", "stale", Relation::leftOfAnchor});
        manager->loadNewItemsPlacement();
        EXPECT_EQ(manager->newItemsPlacement.get(), test.loaded) << test.name;
        EXPECT_EQ(defaults.value(kPlacementKey), test.data) << test.name << ": nothing written";
    }
}

TEST_F(PersistedLayoutTest, SavingThePlacementWritesTheLegacyKeyAndTheRecordAsData) {
    manager->newItemsPlacement.set({"alwaysHidden", "com.example.app:Item", Relation::leftOfAnchor});
    manager->saveNewItemsPlacement();
    EXPECT_EQ(toolRead(kLegacySectionKey), "alwaysHidden\n");
    // Data, shown as its bytes: the JSON text begins {".
    EXPECT_THAT(toolRead(kPlacementKey), ::testing::StartsWith("<7b22"));

    const auto reloaded = std::make_unique<MenuBarItemManager>(platform, reader, defaults);
    reloaded->loadNewItemsPlacement();
    EXPECT_EQ(reloaded->newItemsPlacement.get(), manager->newItemsPlacement.get());
}

TEST_F(PersistedLayoutTest, APlacementThatCannotBeEncodedRemovesItsRecord) {
    defaults.set(kPlacementKey, plistDataOf(R"({"sectionKey":"visible","relation":"sectionDefault"})"));
    manager->newItemsPlacement.set({"hidden", std::string("com.example.app:\xff"), Relation::rightOfAnchor});
    manager->saveNewItemsPlacement();
    EXPECT_EQ(defaults.stringValue(kLegacySectionKey), "hidden");
    EXPECT_FALSE(defaults.value(kPlacementKey).has_value());
}

using Marker = MenuBarItemManager::WaitForRelaunchMarker;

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
        EXPECT_EQ(MenuBarItemManager::parseWaitForRelaunchMarker(test.text), test.marker) << test.text;
    }
}

}  // namespace
}  // namespace vell::test
