/*
 * Checks how a control item's stored defaults and its place on the simulated bar depend on each
 * other. Making a ControlItem puts nothing on the bar; the first storage() call fills in missing
 * defaults and then makes the status item, so a value has to be stored before that call to decide
 * the place. Here a larger position puts an item further left, and the control item left without a
 * position stands leftmost. Later tests store values, then seed, rebuild, remove or reset, and
 * compare the result with the defaults or with barOrder.
 */
#include "Platform/StatusBar/StatusBar.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Vell/Foundation/StatusItemDefaultsWrites.h"
#include "Vell/ItemManager/ControlItems/ControlItem.h"
#include "tests/Support/ToolProcess.h"
#include "tests/Vell/ItemManager/ControlItemFixture.h"

#include <gmock/gmock.h>

namespace vell {
namespace {

using ::testing::ElementsAre;
using Identifier = ControlItem::Identifier;

constexpr std::string_view kPosition = "Preferred Position";
constexpr std::string_view kVisibleName = "Vell.ControlItem.Visible";
constexpr std::string_view kHiddenName = "Vell.ControlItem.Hidden";
constexpr std::string_view kAlwaysHiddenName = "Vell.ControlItem.AlwaysHidden";

class ControlItemStorageTest : public test::ControlItemTest {
protected:
    StatusItemDefaults& defaults = platform.statusItemDefaults();
    sim::Pid other = launch("com.example.other");
    // The mark that places are judged by: a control item at position 1 stands to its right, one at
    // 20 or 25 to its left.
    sim::StatusItemID otherItem = addItem(other, "other", 10);

    std::unique_ptr<ControlItem> controlItem(Identifier identifier) {
        return std::make_unique<ControlItem>(identifier, dependencies(), sections());
    }
    std::optional<double> position(std::string_view name) { return defaults.number(kPosition, name); }
    // Puts a string where a number or flag belongs, to make a wrongly typed value. The full key is
    // joined with spaces, as in "NSStatusItem Preferred Position Vell.ControlItem.Hidden".
    void storeText(std::string_view key, std::string_view name, const std::string& text) {
        vell.call("statusBar.writeDefault", {{"key", "NSStatusItem " + std::string(key) + " " + std::string(name)},
                                             {"value", text}});
    }
};

TEST_F(ControlItemStorageTest, IdentifiersAreTheAutosaveNamesAndNothingElse) {
    EXPECT_EQ(rawValue(Identifier::visible), kVisibleName);
    EXPECT_EQ(rawValue(Identifier::hidden), kHiddenName);
    EXPECT_EQ(rawValue(Identifier::alwaysHidden), kAlwaysHiddenName);
    for (const auto identifier : {Identifier::visible, Identifier::hidden, Identifier::alwaysHidden}) {
        EXPECT_EQ(controlItemIdentifier(rawValue(identifier)), identifier);
    }
    // A match takes the whole name in its exact case: a valid name with a suffix, a lower-case one
    // and a bare last part all give nullopt.
    for (const std::string_view other : {"", "Vell.ControlItem.Hidden.Spacer.0", "vell.controlitem.visible", "Visible"}) {
        EXPECT_EQ(controlItemIdentifier(other), std::nullopt) << other;
    }
}

TEST_F(ControlItemStorageTest, TheFirstReadOfStorageSeedsAndThenMakesTheItemInItsPlace) {
    auto visible = controlItem(Identifier::visible);
    auto hidden = controlItem(Identifier::hidden);
    auto alwaysHidden = controlItem(Identifier::alwaysHidden);
    EXPECT_THAT(barOrder(builtIn), ElementsAre("other")) << "no status item before storage is read";

    for (auto* item : {visible.get(), hidden.get(), alwaysHidden.get()}) item->storage();

    EXPECT_EQ(position(kVisibleName), 0.0);
    EXPECT_EQ(position(kHiddenName), 1.0);
    // Seeding leaves this position absent on purpose, which is what puts the item leftmost in the
    // order below.
    EXPECT_EQ(position(kAlwaysHiddenName), std::nullopt);
    for (const std::string_view name : {kVisibleName, kHiddenName, kAlwaysHiddenName}) {
        EXPECT_EQ(defaults.flag("Visible", name), true) << name;
        EXPECT_EQ(defaults.flag("VisibleCC", name), true) << name;
    }
    EXPECT_EQ(visible->storage().statusItem().length(), 1.0);
    EXPECT_EQ(visible->storage().statusItem().autosaveName(), kVisibleName);
    EXPECT_THAT(barOrder(builtIn), ElementsAre(kAlwaysHiddenName, "other", kHiddenName, kVisibleName));
}

TEST_F(ControlItemStorageTest, SeedingKeepsStoredValuesAndReplacesWronglyTypedOnes) {
    defaults.setNumber(kPosition, kVisibleName, 7.0);
    // Zero is a stored value, not a missing one, so seeding has to tell it from an absent
    // position.
    defaults.setNumber(kPosition, kAlwaysHiddenName, 0.0);
    // The text would read as the number 12, yet seeding goes by the stored type and replaces it
    // with the hidden item's default of 1.
    storeText(kPosition, kHiddenName, "12");
    defaults.setFlag("Visible", kHiddenName, false);
    storeText("VisibleCC", kHiddenName, "no");

    for (const auto identifier : {Identifier::visible, Identifier::hidden, Identifier::alwaysHidden}) {
        // The argument, not the object called, names the item whose defaults are seeded, so a
        // visible control item can seed all three.
        controlItem(Identifier::visible)->seedStatusItemDefaults(identifier);
    }

    EXPECT_EQ(position(kVisibleName), 7.0);
    EXPECT_EQ(position(kAlwaysHiddenName), 0.0);
    EXPECT_EQ(position(kHiddenName), 1.0) << "text counts as absent";
    EXPECT_EQ(defaults.flag("Visible", kHiddenName), false);
    EXPECT_EQ(defaults.flag("VisibleCC", kHiddenName), true);
}

// The keys are Vell's own settings: one the person wrote with the `defaults` tool before launch counts.
TEST_F(ControlItemStorageTest, TheKeysAreInVellsOwnDomainWhereTheDefaultsToolReadsAndWritesThem) {
    const auto key = [](std::string_view name, std::string_view autosaveName) {
        return "NSStatusItem " + std::string(name) + " " + std::string(autosaveName);
    };
    // The write has to come before storage() is first called, and as a float: text would count as
    // absent and be seeded over with 1.
    const test::ToolResult written =
        test::runTool("defaults", {"write", "com.dravik.Vell", key(kPosition, kHiddenName), "-float", "25"});
    ASSERT_EQ(written.status, 0) << written.err;

    auto visible = controlItem(Identifier::visible);
    auto hidden = controlItem(Identifier::hidden);
    for (auto* item : {visible.get(), hidden.get()}) item->storage();

    // The tool prints the stored types in its own way: the number 25.0 as "25", a true flag as
    // "1".
    EXPECT_EQ(test::runTool("defaults", {"read", "com.dravik.Vell", key(kPosition, kHiddenName)}).out, "25\n");
    EXPECT_EQ(test::runTool("defaults", {"read", "com.dravik.Vell", key(kPosition, kVisibleName)}).out, "0\n");
    EXPECT_EQ(test::runTool("defaults", {"read", "com.dravik.Vell", key("VisibleCC", kHiddenName)}).out, "1\n");
    EXPECT_THAT(barOrder(builtIn), ElementsAre(kHiddenName, "other", kVisibleName));
}

TEST_F(ControlItemStorageTest, TheGuardedWritesRefuseOnlyTheDividersPositions) {
    statusItemDefaults::setValue(defaults, 4.0, kPosition, kHiddenName);
    statusItemDefaults::setValue(defaults, 4.0, kPosition, kAlwaysHiddenName);
    // The refusal goes by key and name, not by the type of the value, so a flag under a divider's
    // position key is dropped too.
    statusItemDefaults::setFlag(defaults, true, kPosition, kHiddenName);
    statusItemDefaults::setValue(defaults, 4.0, kPosition, kVisibleName);
    statusItemDefaults::setFlag(defaults, false, "Visible", kHiddenName);

    // No control item was made here, so nothing has been seeded and nullopt shows that the write
    // itself was refused.
    EXPECT_EQ(position(kHiddenName), std::nullopt);
    EXPECT_EQ(position(kAlwaysHiddenName), std::nullopt);
    EXPECT_EQ(defaults.flag(kPosition, kHiddenName), std::nullopt);
    EXPECT_EQ(position(kVisibleName), 4.0);
    EXPECT_EQ(defaults.flag("Visible", kHiddenName), false);

    // Passing nullopt deletes the stored position instead of writing one.
    statusItemDefaults::setValue(defaults, std::nullopt, kPosition, kVisibleName);
    EXPECT_EQ(position(kVisibleName), std::nullopt);
}

TEST_F(ControlItemStorageTest, RemovalKeepsTheStoredPositionOrItsAbsence) {
    for (const std::optional<double> stored : {std::optional<double>(5.5), std::optional<double>()}) {
        auto alwaysHidden = controlItem(Identifier::alwaysHidden);
        // In the second round this clears the 5.5 left by the first, so that absence is tested as
        // well.
        defaults.setNumber(kPosition, kAlwaysHiddenName, stored);
        alwaysHidden->storage();

        // Without a position to store, a rebuild has to leave the old value, or its absence, as it
        // was.
        alwaysHidden->rebuildStatusItem(std::nullopt);
        EXPECT_EQ(position(kAlwaysHiddenName), stored);
        // Destroying the control item takes its status item off the bar; the stored position has
        // to outlive it for the next launch.
        alwaysHidden.reset();

        EXPECT_EQ(position(kAlwaysHiddenName), stored);
        EXPECT_THAT(barOrder(builtIn), ElementsAre("other"));
    }
}

TEST_F(ControlItemStorageTest, ARebuildStoresTheGivenPositionBeforeTheNewItemExists) {
    auto hidden = controlItem(Identifier::hidden);
    auto visible = controlItem(Identifier::visible);
    visible->storage();
    hidden->storage();
    const auto before = world.statusItems().size();
    ASSERT_THAT(barOrder(builtIn), ElementsAre("other", kHiddenName, kVisibleName));

    // The seeded position was 1. Were 20 stored only after the new item was made, that item would
    // still be placed right of "other".
    hidden->rebuildStatusItem(20.0);

    EXPECT_EQ(position(kHiddenName), 20.0);
    EXPECT_THAT(barOrder(builtIn), ElementsAre(kHiddenName, "other", kVisibleName)) << "placed by the new position";
    EXPECT_EQ(world.statusItems().size(), before) << "the old item is gone, once";
}

TEST_F(ControlItemStorageTest, ResettingTheHiddenPositionStoresOneAndTouchesNothingElse) {
    defaults.setNumber(kPosition, kHiddenName, 9.0);
    defaults.setNumber(kPosition, kVisibleName, 3.0);

    // Called on the always-hidden item, yet it changes the hidden item's position. Unlike seeding
    // it overwrites a valid number, here 9 with 1.
    controlItem(Identifier::alwaysHidden)->resetHiddenPreferredPosition();

    EXPECT_EQ(position(kHiddenName), 1.0);
    EXPECT_EQ(position(kVisibleName), 3.0);
    // A flag here would mean that the reset had also seeded the item's other defaults.
    EXPECT_EQ(defaults.flag("Visible", kHiddenName), std::nullopt);
}

}  // namespace
}  // namespace vell
