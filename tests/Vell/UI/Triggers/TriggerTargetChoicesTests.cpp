/*
 * Checks the logic behind the choices in a trigger's editor: which entries a picker lists for a
 * stored value, and what a choice writes back. Most tests go through a binding, a getter and
 * setter pair over a trigger held by the fixture, which records each whole trigger written, so
 * that the number and order of writes can be checked as well as the result. A theme runs through
 * the item, energy mode and device pickers: a stored value that is not among the current options
 * still gets an entry or a text field, so that opening the editor does not lose it.
 */
#include "Vell/UI/Triggers/BluetoothDevicePickerModel.h"
#include "Vell/UI/Triggers/EnergyModePicker.h"
#include "Vell/UI/Triggers/ScheduleWeekdayPicker.h"
#include "Vell/UI/Triggers/TriggerTargetChoices.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Day = ScheduleWeekday;

// Each entry as "title=tag".
template <class Value>
std::vector<std::string> entryTexts(const std::vector<ZelPickerOption<Value>>& entries) {
    std::vector<std::string> texts;
    for (const ZelPickerOption<Value>& entry : entries) {
        // Decided at compile time, because a tag that is an enumeration value could not be
        // appended to a string. Such entries are given by their title alone.
        if constexpr (std::is_same_v<Value, std::string>) {
            texts.push_back(entry.title + "=" + entry.tag);
        } else {
            texts.push_back(entry.title);
        }
    }
    return texts;
}

// Each option is its identifier, its name and its base identifier. Beta is the only one of its
// base although its identifier has a suffix, while Gamma and Gamma 2 share a base, so a base alone
// cannot tell those two apart.
const std::vector<TriggerItemOption> kOptions = {
    {"com.a:A", "Alpha", "com.a:A"}, {"com.b:B:1", "Beta", "com.b:B"}, {"com.c:C", "Gamma", "com.c:C"},
    {"com.c:C:1", "Gamma 2", "com.c:C"}};

MenuBarItemTrigger blankTrigger() { return {.id = UUID::random()}; }

// A trigger held by the test, every whole trigger written recorded.
class TriggerTargetChoicesTest : public ::testing::Test {
protected:
    // Captures the fixture, so a binding must not outlive the test that asked for it.
    ViewBinding<MenuBarItemTrigger> binding() {
        return {[this] { return trigger; },
                [this](MenuBarItemTrigger written) {
                    // Copied first, because the next line moves the value into the record.
                    trigger = written;
                    writes.push_back(std::move(written));
                }};
    }

    MenuBarItemTrigger trigger = blankTrigger();
    std::vector<MenuBarItemTrigger> writes;
};

TEST(MatchingItemOptionTest, TheOptionOfTheIdentifierElseTheOnlyOneOfTheBase) {
    // Identifier com.b:B:9 is no option, but its base has just one, so com.b:B:1 is found. Base
    // com.c:C has two, and nothing is found rather than one of them guessed. Without a base only
    // an exact identifier counts.
    const struct {
        std::string identifier;
        std::optional<std::string> base;
        std::optional<std::string> found;
    } cases[] = {
        {"com.a:A", std::nullopt, "com.a:A"},      {"com.b:B:9", "com.b:B", "com.b:B:1"},
        {"com.c:C:9", "com.c:C", std::nullopt},    {"com.b:B:9", std::nullopt, std::nullopt},
        {"com.x:X", "com.x:X", std::nullopt},      {"", std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto match = matchingItemOption(kOptions, testCase.identifier, testCase.base);
        EXPECT_EQ(match ? std::optional(match->id) : std::nullopt, testCase.found) << testCase.identifier;
    }
}

TEST_F(TriggerTargetChoicesTest, TheMainPickerListsAStoredItemFirstWhenItIsNoOption) {
    const std::vector<std::string> options = {"Alpha=com.a:A", "Beta=com.b:B:1", "Gamma=com.c:C", "Gamma 2=com.c:C:1"};
    // Puts the extra entry in front of the four options, which stay listed in their own order.
    const auto with = [&](std::vector<std::string> first) {
        first.insert(first.end(), options.begin(), options.end());
        return first;
    };
    // For com.b:B:7 the title comes from the matching option, Beta, but the tag stays the stored
    // identifier, so the picker can still select it. An item without a match is listed under its
    // stored name, or under its identifier when the name is empty. With no item stored there is no
    // extra entry.
    const struct {
        const char* what;
        std::string identifier;
        std::string name;
        std::optional<std::string> base;
        std::vector<std::string> entries;
    } cases[] = {
        {"present", "com.a:A", "Alpha", "com.a:A", with({})},
        {"base-matched", "com.b:B:7", "Old Beta", "com.b:B", with({"Beta=com.b:B:7"})},
        {"not present", "com.x:X", "Gone", "com.x:X", with({"Gone (not present)=com.x:X"})},
        {"not present without a name", "com.x:X", "", std::nullopt, with({"com.x:X (not present)=com.x:X"})},
        {"two options of its base", "com.c:C:5", "Old", "com.c:C", with({"Old (not present)=com.c:C:5"})},
        {"empty", "", "", std::nullopt, with({})},
    };
    for (const auto& testCase : cases) {
        trigger.itemIdentifier = testCase.identifier;
        trigger.itemDisplayName = testCase.name;
        trigger.itemBaseIdentifier = testCase.base;
        EXPECT_THAT(entryTexts(mainItemEntries(trigger, kOptions)), ElementsAreArray(testCase.entries)) << testCase.what;
    }
}

TEST_F(TriggerTargetChoicesTest, ChoosingAMainItemWritesIdentifierNameAndBaseOneAfterAnother) {
    trigger.itemIdentifier = "com.b:B:7";
    trigger.itemDisplayName = "Old Beta";
    trigger.itemBaseIdentifier = "com.b:B";
    chooseMainItem(binding(), "com.b:B:7", kOptions);
    EXPECT_TRUE(writes.empty()) << "the stored entry, shown under the option's name, changes nothing";

    chooseMainItem(binding(), "com.b:B:1", kOptions);
    ASSERT_EQ(writes.size(), 3u);
    // Each write is a whole trigger with one more field changed. The first has the new identifier
    // beside the old name, so an observer sees this state in between.
    EXPECT_EQ(writes[0].itemIdentifier, "com.b:B:1");
    EXPECT_EQ(writes[0].itemDisplayName, "Old Beta");
    EXPECT_EQ(writes[1].itemDisplayName, "Beta");
    EXPECT_EQ(writes[2].itemBaseIdentifier, "com.b:B");

    writes.clear();
    chooseMainItem(binding(), "com.gone:G", kOptions);
    // Without an option there is no name to write, so the old one stays and only the identifier
    // and the base are written, the base being cleared.
    ASSERT_EQ(writes.size(), 2u) << "an option gone since the menu showed";
    EXPECT_EQ(trigger.itemIdentifier, "com.gone:G");
    EXPECT_EQ(trigger.itemDisplayName, "Beta");
    EXPECT_EQ(trigger.itemBaseIdentifier, std::nullopt);
}

TEST_F(TriggerTargetChoicesTest, AlsoMoveLinesOfferTheirItemAndReplaceItByPosition) {
    // One line for each kind of stored item: none chosen, unknown without a name, matched through
    // its base, and an option itself.
    trigger.additionalItems = {{"", "", std::nullopt},
                               {"com.x:X", "", std::nullopt},
                               {"com.b:B:7", "Old", "com.b:B"},
                               {"com.a:A", "Alpha", "com.a:A"}};
    // The second title begins with a space because the stored name is empty and the identifier
    // does not take its place here, unlike in the main picker. The last line needs no extra entry;
    // Alpha is simply the first of the options.
    const std::vector<std::string> firsts = {"Choose an item\u2026=", " (not present)=com.x:X", "Beta=com.b:B:7",
                                             "Alpha=com.a:A"};
    for (std::size_t position = 0; position < firsts.size(); ++position) {
        EXPECT_EQ(entryTexts(additionalItemEntries(additionalItemAt(trigger, position), kOptions)).front(),
                  firsts[position])
            << position;
    }
    EXPECT_EQ(additionalItemAt(trigger, 9), TriggerTargetItem{}) << "a position outside reads empty";

    // Of these four calls only this one writes. Position 3 already holds com.a:A, and position 9
    // lies outside the four lines.
    chooseAdditionalItem(binding(), 0, "com.c:C", kOptions);
    chooseAdditionalItem(binding(), 3, "com.a:A", kOptions);
    chooseAdditionalItem(binding(), 9, "com.c:C", kOptions);
    removeAdditionalItem(binding(), 9);
    ASSERT_EQ(writes.size(), 1u) << "one write; its own item and positions outside change nothing";
    EXPECT_EQ(trigger.additionalItems[0], (TriggerTargetItem{"com.c:C", "Gamma", "com.c:C"}));

    chooseAdditionalItem(binding(), 1, "com.gone:G", kOptions);
    // Unlike the main item, a line replaced by an option that is gone loses its old name too,
    // since the whole item is replaced.
    EXPECT_EQ(trigger.additionalItems[1], (TriggerTargetItem{"com.gone:G", "", std::nullopt}));
    // Removing position 0 moves com.gone:G to the front, and the append adds an empty line at the
    // end, so the count is again four.
    removeAdditionalItem(binding(), 0);
    appendAdditionalItem(binding());
    EXPECT_EQ(trigger.additionalItems.size(), 4u);
    EXPECT_EQ(trigger.additionalItems.front().identifier, "com.gone:G");
    EXPECT_EQ(trigger.additionalItems.back(), TriggerTargetItem{});
}

TEST_F(TriggerTargetChoicesTest, TheOptionsBlockShowsWithItsFeatureOrWhileAnOptionIsUsed) {
    EXPECT_FALSE(showsOptionsBlock(trigger, false));
    EXPECT_TRUE(showsOptionsBlock(trigger, true));
    MenuBarItemTrigger withItem = blankTrigger();
    // A single empty line counts as use of the option.
    withItem.additionalItems = {{}};
    MenuBarItemTrigger notifying = blankTrigger();
    notifying.notifyOnReveal = true;
    MenuBarItemTrigger delayed = blankTrigger();
    // A delay of zero is still a delay that was set; what counts is that the value is present, not
    // how large it is.
    delayed.settleSecondsOverride = 0.0;
    for (const MenuBarItemTrigger& used : {withItem, notifying, delayed}) EXPECT_TRUE(showsOptionsBlock(used, false));
}

TEST_F(TriggerTargetChoicesTest, TheCustomDelayStartsAtTwoSecondsAndStepsWithinZeroTo120) {
    setCustomDelay(binding(), true);
    EXPECT_EQ(trigger.settleSecondsOverride, 2.0);
    EXPECT_EQ(customDelayLabel(*trigger.settleSecondsOverride), "2 s");
    // Five steps down from 2 must end at exactly 0 and not below it.
    for (int step = 0; step < 5; ++step) stepCustomDelay(binding(), -1);
    EXPECT_EQ(trigger.settleSecondsOverride, 0.0);
    // Set directly, close to the upper bound, so that two steps up must end at exactly 120.
    trigger.settleSecondsOverride = 119.5;
    stepCustomDelay(binding(), 1);
    stepCustomDelay(binding(), 1);
    EXPECT_EQ(trigger.settleSecondsOverride, 120.0);
    setCustomDelay(binding(), true);
    EXPECT_EQ(trigger.settleSecondsOverride, 120.0) << "a delay already set stays";
    setCustomDelay(binding(), false);
    EXPECT_EQ(trigger.settleSecondsOverride, std::nullopt);
    setCustomDelay(binding(), true);
    EXPECT_EQ(trigger.settleSecondsOverride, 2.0) << "off and on again starts afresh";

    // The label cuts off the fraction instead of rounding, so 7.9 reads as 7.
    EXPECT_EQ(customDelayLabel(7.9), "7 s");
    // Infinity has no whole number to convert to, and such a conversion is undefined in C++, so
    // the label has to handle it apart.
    EXPECT_EQ(customDelayLabel(std::numeric_limits<double>::infinity()), "0 s");
}

TEST(EnergyModePickerTest, HighPowerOnlyWhereTheMacHasItAndAStoredMatchStaysSelectable) {
    // The second argument tells whether the Mac has the high power mode. Without it the entry is
    // missing, unless that very mode is what the trigger has stored.
    EXPECT_THAT(entryTexts(energyModeEntries(EnergyModeMatch::low, false)),
                ElementsAre("Low Power", "Not Low Power", "Automatic"));
    EXPECT_THAT(entryTexts(energyModeEntries(EnergyModeMatch::high, false)),
                ElementsAre("Low Power", "Not Low Power", "Automatic", "High Power"));
    EXPECT_THAT(entryTexts(energyModeEntries(EnergyModeMatch::automatic, true)),
                ElementsAre("Low Power", "Not Low Power", "Automatic", "High Power"));
}

TEST(ScheduleWeekdayPickerTest, APressTogglesItsDayButNeverRemovesTheLastOne) {
    // Pressing the only chosen day leaves it chosen, so a press never produces an empty set. An
    // empty set can still come from storage, and then the press adds its day.
    EXPECT_EQ(toggledWeekday({Day::wednesday}, Day::wednesday), std::set<Day>{Day::wednesday});
    const std::set<Day> both = toggledWeekday({Day::wednesday}, Day::monday);
    EXPECT_EQ(both, (std::set<Day>{Day::monday, Day::wednesday}));
    EXPECT_EQ(toggledWeekday(both, Day::wednesday), std::set<Day>{Day::monday});
    EXPECT_EQ(toggledWeekday({}, Day::friday), std::set<Day>{Day::friday}) << "a stored empty set";
}

// The picker over a name the test holds, with two devices listed.
class BluetoothDevicePickerTest : public VirtualTimeFixture {
protected:
    std::string name;
    // Reads and writes the name above through the fixture. The tests also change that name
    // directly, as typing would.
    BluetoothDevicePickerModel picker{{[this] { return name; }, [this](std::string written) { name = written; }}};
    void SetUp() override { picker.setOptions({{"AirPods", true}, {"Keyboard", false}}); }
};

TEST_F(BluetoothDevicePickerTest, TheEntriesAndSelectionFollowTheNameAndTheChoiceOfOther) {
    const std::string other(BluetoothDevicePickerModel::kCustomEntryTag);
    // One control character and the six letters of "custom".
    ASSERT_EQ(other.size(), 7u);
    const struct {
        const char* what;
        std::string name;
        bool choosesOther;
        std::string selection;
        bool showsField;
        bool listsChooseADevice;
    } cases[] = {
        {"empty", "", false, "", false, true},
        {"empty, Other… chosen", "", true, other, true, true},
        {"a device", "Keyboard", false, "Keyboard", false, false},
        {"a device, Other… chosen afterwards", "Keyboard", true, other, true, false},
        {"any other text", "Mouse", false, other, true, false},
        {"a name differing only in case", "keyboard", false, other, true, false},
    };
    for (const auto& testCase : cases) {
        name = testCase.name;
        // Choosing the empty entry drops a choice of Other… made by the case before. A choice may
        // also write the name, so the case's name is set again right after it.
        picker.select("");
        name = testCase.name;
        if (testCase.choosesOther) picker.select(other);
        EXPECT_EQ(picker.selection(), testCase.selection) << testCase.what;
        EXPECT_EQ(picker.showsTextField(), testCase.showsField) << testCase.what;
        // Only the first entry is compared: the invitation to choose a device stands there while
        // the name is empty and is left out once there is one.
        EXPECT_EQ(entryTexts(picker.entries()).front() == "Choose a device\u2026=", testCase.listsChooseADevice)
            << testCase.what;
        EXPECT_EQ(name, testCase.name) << "Other… never writes the name";
    }
}

TEST_F(BluetoothDevicePickerTest, AConnectedDeviceIsMarkedButStoredByItsBareName) {
    // The last tag is split into two literals because a hexadecimal escape takes in all
    // hexadecimal digits that follow, and the c of "custom" is one.
    EXPECT_THAT(entryTexts(picker.entries()), ElementsAre("Choose a device\u2026=", "AirPods (connected)=AirPods",
                                                          "Keyboard=Keyboard", "Other\u2026=\x01" "custom"));
    picker.select("AirPods");
    EXPECT_EQ(name, "AirPods");
}

TEST_F(BluetoothDevicePickerTest, TypingAListedDevicesNameEndsTheTypingAndSelectsIt) {
    picker.select(std::string(BluetoothDevicePickerModel::kCustomEntryTag));
    name = "Keyboard";
    // The model cannot see a change of the name by itself, so it is told. It finds Keyboard among
    // the devices and forgets that Other… was chosen.
    picker.nameMayHaveChanged();
    EXPECT_FALSE(picker.showsTextField());
    EXPECT_EQ(picker.selection(), "Keyboard");

    name = "Mouse";
    picker.nameMayHaveChanged();
    EXPECT_TRUE(picker.showsTextField()) << "a name no device has";
    // No call about the name is needed here: the selection is worked out from the current name and
    // devices, so a new list alone is enough.
    picker.setOptions({{"Mouse", false}});
    EXPECT_FALSE(picker.showsTextField()) << "listed later, the device is selected";
}

}  // namespace
}  // namespace vell::test
