/*
 * Checks how a stored trigger list is read, repaired and written back. loadTriggers takes the
 * value from the defaults, decodeTriggerList judges the text element by element, and
 * repairingLegacyTargets brings old item identifiers up to date; a list is written back when a
 * repair changed it, not when elements were dropped. The fixture records writes to the list's key
 * and collects log lines, so a test can tell a silent load from a reported one. Further tests call
 * the decoder and the repair functions directly, without defaults.
 */
#include "Vell/Automation/MenuBarItemTriggersManager.h"
#include "Vell/Automation/TriggerLegacyTargets.h"
#include "Vell/Automation/TriggerListCoding.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>


namespace vell::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kStoredKey = "MenuBarItemTriggers";

// One stored trigger, spaced as no writer of the list spaces it, so that any rewrite shows; `extra` adds keys.
std::string storedTriggerText(const std::string& name, const std::string& itemIdentifier,
                              const std::string& extra = R"(, "itemBaseIdentifier": "base")") {
    // The last digit of the id is the length of the name modulo 10, so "first" and "third" share
    // an id ending in 5, and both are still expected to load. The default extra stores a base
    // identifier, without which loading would repair the trigger and write the list.
    return R"({ "id": "00000000-0000-4000-8000-00000000000)" + std::to_string(name.size() % 10) + R"(", "name": ")" +
           name + R"(", "isEnabled": true, "itemIdentifier": ")" + itemIdentifier +
           R"(", "itemDisplayName": "", "revealSection": "visible", "hideSection": "hidden",
             "condition": { "onACPower": {} })" + extra + " }";
}

std::vector<std::string> namesOf(const std::vector<MenuBarItemTrigger>& triggers) {
    std::vector<std::string> names;
    for (const MenuBarItemTrigger& trigger : triggers) names.push_back(trigger.name);
    return names;
}

class TriggerListStorageTest : public VirtualTimeFixture {
protected:
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    CategoryLogLines logLines{"MenuBarItemTriggers"};
    std::vector<PlistValue> writes;
    Subscription recording = defaults.observe([this](const std::vector<DefaultsChange>& changes) {
        for (const DefaultsChange& change : changes) {
            // Removing the key carries no new value and is not recorded. A test's own set() is,
            // which is why tests clear writes after storing their input.
            if (change.key == kStoredKey && change.newValue) writes.push_back(*change.newValue);
        }
    });

    std::optional<PlistValue> stored() const { return defaults.value(kStoredKey); }
};

TEST_F(TriggerListStorageTest, LoadingKeepsWhatReadsAndLeavesTheStoredValueAsItWas) {
    const std::string first = storedTriggerText("first", "a:b");
    const std::string third = storedTriggerText("third", "c:d");
    const std::string noCondition = R"({"id": "00000000-0000-4000-8000-000000000001", "name": "x"})";
    // Three outcomes are told apart. A missing value or one that is not data gives an empty list
    // in silence; text that is no JSON array gives one error and no triggers, even if its first
    // element is good; unreadable elements of a valid array are counted and skipped. The stored
    // value stays the same in each case, so nothing dropped is lost from the defaults.
    const struct {
        const char* what;
        std::optional<PlistValue> stored;
        std::vector<std::string> names;
        std::vector<std::string> logged;
    } rows[] = {
        {"nothing stored", std::nullopt, {}, {}},
        {"text instead of data", PlistValue(std::string("[]")), {}, {}},
        {"an empty list", plistDataOf(" [ ] "), {}, {}},
        {"an object", plistDataOf("{}"), {}, {"ERROR Failed to decode menu bar item triggers; leaving persisted data untouched"}},
        {"no JSON", plistDataOf("[" + first + ","), {},
         {"ERROR Failed to decode menu bar item triggers; leaving persisted data untouched"}},
        {"an element that is no JSON", plistDataOf("[" + first + ", 1e999 2]"), {},
         {"ERROR Failed to decode menu bar item triggers; leaving persisted data untouched"}},
        {"whole", plistDataOf("[" + first + " ,\n" + third + "]"), {"first", "third"}, {}},
        {"the middle one without condition", plistDataOf("[" + first + "," + noCondition + "," + third + "]"),
         {"first", "third"}, {"ERROR Dropped 1 undecodable menu bar item trigger(s); recovered 2"}},
        {"a number past a double's range", plistDataOf("[" + first + "," +
                                                       storedTriggerText("big", "e:f", R"(, "settleSecondsOverride": 1e999)") +
                                                       "," + third + "]"),
         {"first", "third"}, {"ERROR Dropped 1 undecodable menu bar item trigger(s); recovered 2"}},
        {"none readable", plistDataOf(R"([3, "text", {"onACPower": {}}])"), {},
         {"ERROR Dropped 3 undecodable menu bar item trigger(s); recovered 0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        standardDefaults.empty();
        if (row.stored) defaults.set(kStoredKey, *row.stored);
        writes.clear();
        logLines.sinceLastLook();
        EXPECT_EQ(namesOf(MenuBarItemTriggersManager::loadTriggers(defaults)), row.names);
        EXPECT_EQ(logLines.sinceLastLook(), row.logged);
        EXPECT_THAT(writes, IsEmpty());
        EXPECT_EQ(stored(), row.stored);
    }
}

// Elements are cut at the array's own commas and judged one by one; a number too large for a double costs only
// its element, but an element that is no JSON costs the list.
TEST(TriggerListCodingTest, TheListReadsElementByElement) {
    const std::string trigger = storedTriggerText("kept", "a:b");
    // The fourth row holds -1e999, a string with a comma, a bracket and an escaped quote, and an
    // object with nested brackets: three elements that are no triggers, then one that is, so 1 is
    // kept and 3 are dropped. In [1e999,tru] the number alone would cost one element, but tru is
    // no JSON and the whole list fails.
    const struct {
        std::string text;
        std::optional<std::size_t> kept;  // none: not a list
        std::size_t dropped;
    } rows[] = {
        {"[]", 0, 0},
        {"\n[\t" + trigger + "\r]\n", 1, 0},
        {"[" + trigger + ",1e999]", 1, 1},
        {"[-1e999,\"a,b]\\\"\",{\"x\":[1,{\"y\":\"]\"}]}," + trigger + "]", 1, 3},
        {"[99999999999999999999999999999999999999999999999999]", 0, 1},
        {"[1e999,tru]", std::nullopt, 0},
        {"[1e999 1]", std::nullopt, 0},
        {"[-01e999]", std::nullopt, 0},
        {"[1e999,]", std::nullopt, 0},
        {"[,1]", std::nullopt, 0},
        {"[1]]", std::nullopt, 0},
        {"[1] x", std::nullopt, 0},
        {"[\"open]", std::nullopt, 0},
        {"[{]}]", std::nullopt, 0},
        {"{\"a\": 1}", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& row : rows) {
        const auto decoded = decodeTriggerList(row.text);
        ASSERT_EQ(decoded.has_value(), row.kept.has_value()) << row.text;
        if (!decoded) continue;
        EXPECT_EQ(decoded->triggers.size(), *row.kept) << row.text;
        EXPECT_EQ(decoded->undecodableCount, row.dropped) << row.text;
    }
}

TEST_F(TriggerListStorageTest, LegacyTargetsAreRepairedAndWrittenBackOnce) {
    const std::string battery =
        storedTriggerText("battery", "battery-item", R"(, "itemBaseIdentifier": "base", "additionalItems": [{"identifier": "battery-item",
            "displayName": "Power"}, {"identifier": "com.a:Item:2", "displayName": "Two"}])");
    // The second trigger is stored without a base identifier and gets com.a:Title, its own
    // identifier. In the first, the old battery identifier is replaced both in the main target and
    // in the additional item; that item keeps its name Power, while com.a:Item:2 gets no base
    // because it ends in an instance index.
    defaults.set(kStoredKey, plistDataOf("[" + battery + "," + storedTriggerText("plain", "com.a:Title", "") + "]"));
    writes.clear();
    const auto loaded = MenuBarItemTriggersManager::loadTriggers(defaults);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].itemIdentifier, "com.apple.controlcenter:Battery");
    EXPECT_EQ(loaded[0].itemDisplayName, "Battery");
    EXPECT_EQ(loaded[0].itemBaseIdentifier, "base") << "a stored base identifier stays";
    EXPECT_THAT(loaded[0].additionalItems,
                ElementsAre(TriggerTargetItem{"com.apple.controlcenter:Battery", "Power", "com.apple.controlcenter:Battery"},
                            TriggerTargetItem{"com.a:Item:2", "Two", std::nullopt}));
    EXPECT_EQ(loaded[1].itemBaseIdentifier, "com.a:Title");
    EXPECT_EQ(logLines.sinceLastLook(), std::vector<std::string>{"NOTICE Repaired legacy trigger target identifiers"});
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front(), stored());
    const auto written = asData(*stored());
    const auto reread = decodeTriggerList(std::string_view(reinterpret_cast<const char*>(written->data()), written->size()));
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->triggers, loaded);

    writes.clear();
    // Loading the repaired list again must change nothing; otherwise the list would be rewritten
    // at each load.
    EXPECT_EQ(MenuBarItemTriggersManager::loadTriggers(defaults), loaded);
    EXPECT_THAT(writes, IsEmpty()) << "a list that needs no repair is not written";
    EXPECT_THAT(logLines.sinceLastLook(), IsEmpty());
}

TEST(TriggerLegacyTargetsTest, TheBatteryKeepsANameOfItsOwn) {
    // An empty name and the old identifier used as a name both give way to Battery, while a name
    // such as My Battery survives the repair.
    const struct {
        const char* stored;
        const char* shown;
    } rows[] = {{"", "Battery"}, {"battery-item", "Battery"}, {"My Battery", "My Battery"}};
    for (const auto& row : rows) {
        const MenuBarItemTrigger trigger{.id = *UUID::parse("00000000-0000-4000-8000-000000000000"),
                                         .itemIdentifier = "battery-item",
                                         .itemDisplayName = row.stored};
        const auto repaired = repairingLegacyTargets({trigger});
        EXPECT_EQ(repaired.front().itemDisplayName, row.shown) << row.stored;
        EXPECT_EQ(repaired.front().itemIdentifier, "com.apple.controlcenter:Battery");
        EXPECT_EQ(repaired.front().itemBaseIdentifier, "com.apple.controlcenter:Battery");
    }
}

TEST(TriggerLegacyTargetsTest, AnIdentifierWithoutInstanceIndexIsItsOwnBase) {
    // A base needs a colon with something after it; the part before the colon may be empty, as in
    // ":Title". If the last of three parts reads as an integer, sign included, it is an instance
    // index and there is no base. The twenty nines overflow a 64-bit integer, so they do not read
    // as an index and the identifier is its own base, as with x1 or an empty third part.
    const struct {
        const char* identifier;
        std::optional<std::string> base;
    } rows[] = {
        {"com.a:Title", "com.a:Title"},
        {"com.a:Title:2", std::nullopt},
        {"com.a:Title:-3", std::nullopt},
        {"com.a:Title:+3", std::nullopt},
        {"com.a:Title:99999999999999999999", "com.a:Title:99999999999999999999"},
        {"com.a:Title:x1", "com.a:Title:x1"},
        {"com.a:Title:", "com.a:Title:"},
        {"com.a:", std::nullopt},
        {":", std::nullopt},
        {":Title", ":Title"},
        {"battery", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(legacyBaseIdentifier(row.identifier), row.base) << row.identifier;
    }
}

}  // namespace
}  // namespace vell::test
