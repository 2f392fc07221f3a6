/*
 * Checks modifier sets, the stored form of a key combination, its text on screen, and the test for
 * shortcuts the system already holds. The first tests work on plain values: masks convert to and
 * from the modifier set, and combinations go to property-list data and back. The fixture tests
 * need a simulated Mac, because the text depends on the keyboard layout and the reserved test asks
 * the keyboard for the system's shortcuts. They change the simulated world first, then query
 * through one keyboard reference, and some also read the log lines added since the last look.
 */
#include "Platform/Events/Keyboard.h"
#include "Vell/Input/KeyCombination.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/PlistDataOfText.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

using test::plistDataOf;

// Raw values are control 1, option 2, shift 4 and command 8, so this set is 15, the highest value
// a conversion may yield.
const Modifiers kAll = Modifiers::control | Modifiers::option | Modifiers::shift | Modifiers::command;

TEST(ModifiersTest, SymbolsAndCarbonMasksInOneOrder) {
    // The Carbon bits are command 0x100, shift 0x200, option 0x800 and control 0x1000, which add
    // up to 0x1B00. Symbols come out as control, option, shift, command, whatever order the set
    // was built in.
    const struct {
        Modifiers modifiers;
        const char* symbols;
        std::uint32_t carbon;
    } cases[] = {
        {{}, "", 0},
        {Modifiers::control, "\u2303", 0x1000},
        {Modifiers::command | Modifiers::shift, "\u21E7\u2318", 0x300},
        {Modifiers::option | Modifiers::command, "\u2325\u2318", 0x900},
        {kAll, "\u2303\u2325\u21E7\u2318", 0x1B00},
        {Modifiers{16 | 4}, "\u21E7", 0x200},  // bits beyond the four are no modifier
    };
    for (const auto& [modifiers, symbols, carbon] : cases) {
        EXPECT_EQ(modifiers.symbols(), symbols) << modifiers.rawValue;
        EXPECT_EQ(modifiers.carbonFlags(), carbon) << modifiers.rawValue;
    }
}

TEST(ModifiersTest, ConversionsIntoTheSetDropEveryOtherBit) {
    // The two numberings differ, so bits are mapped and not copied: 0x0900 is option plus command,
    // 2 + 8 = 10. With all 32 bits set the result is still 15, and 0x0400 alone gives the empty
    // set.
    const struct {
        std::uint32_t carbon;
        std::int64_t raw;
    } carbonCases[] = {{0x1B00, 15}, {0x0900, 10}, {0x0400, 0}, {0x1000 | 0x0400 | 0x0001, 1}, {0xFFFFFFFF, 15}};
    for (const auto& [carbon, raw] : carbonCases) EXPECT_EQ(Modifiers::fromCarbonFlags(carbon).rawValue, raw) << carbon;

    // Real events carry these bits next to the four modifiers. If they got into the set, a
    // combination pressed with caps lock on would no longer equal the stored one.
    const auto capsLock = static_cast<EventFlags>(0x10000);
    const auto function = static_cast<EventFlags>(0x800000);
    const struct {
        EventFlags flags;
        std::int64_t raw;
    } appKitCases[] = {
        {EventFlags::control | EventFlags::command | capsLock, 9},
        {EventFlags::shift | EventFlags::option | function, 6},
        {capsLock | function, 0},
    };
    for (const auto& [flags, raw] : appKitCases) {
        EXPECT_EQ(Modifiers::fromNSEventFlags(flags).rawValue, raw) << static_cast<std::uint64_t>(flags);
    }
}

TEST(KeyCombinationCodingTest, StoredAsTheArrayOfKeyCodeAndModifiers) {
    // The array holds the key code first and the raw modifier value second, so control plus
    // command on key 49 is [49,9]. Stored settings rely on this order and on the raw values. Key
    // code 65535 is the largest accepted.
    const struct {
        KeyCombination combination;
        const char* stored;
    } cases[] = {{{{0}, Modifiers::command}, "[0,8]"}, {{{49}, Modifiers{9}}, "[49,9]"}, {{{65535}, kAll}, "[65535,15]"}};
    for (const auto& [combination, stored] : cases) {
        EXPECT_EQ(encodeKeyCombination(combination), plistDataOf(stored));
        EXPECT_EQ(decodeKeyCombination(plistDataOf(stored)), combination) << stored;
    }
    EXPECT_EQ(decodeKeyCombination(plistDataOf("[49, 9]")), (KeyCombination{{49}, Modifiers{9}}));
    // Null means no combination in the optional form; the plain decoder refuses the same input in
    // the next test.
    EXPECT_EQ(decodeOptionalKeyCombination(plistDataOf("null")), std::nullopt);
}

TEST(KeyCombinationCodingTest, AnythingButTwoIntegersWithAKeyCodeAKeyboardHasIsRefused) {
    // The count is checked with an exact message, while wrong types and broken text may fail with
    // any message. Key codes must lie in 0 to 65535. The last row is 2^32 + 49: cut to 32 bits it
    // would pass for 49, the space bar, so the range has to be checked on the full value.
    const struct {
        const char* stored;
        const char* message;  // empty: any message
    } cases[] = {
        {"[49]", "Expected 2 encoded values, found 1"},
        {"[49,9,0]", "Expected 2 encoded values, found 3"},
        {"[]", "Expected 2 encoded values, found 0"},
        {"[49,\"8\"]", ""},
        {"[49.5,8]", ""},
        {"{\"key\":49}", ""},
        {"49", ""},
        {"[49,8", ""},
        {"", ""},
        {"null", ""},
        {"[-1,8]", ""},
        {"[65536,8]", ""},
        {"[4294967345,8]", ""},
    };
    for (const auto& [stored, message] : cases) {
        try {
            // The result is dropped because the call has to throw; the next line runs only if it
            // returned.
            decodeKeyCombination(plistDataOf(stored));
            ADD_FAILURE() << "decoded " << stored;
        } catch (const KeyCombinationDecodingError& error) {
            if (*message) {
                EXPECT_EQ(std::string(error.what()), message) << stored;
            }
        }
    }
}

TEST(KeyCombinationCodingTest, EqualAndHashedByKeyCodeAndModifiers) {
    const KeyCombination commandSpace{{49}, Modifiers::command};
    EXPECT_EQ(commandSpace, (KeyCombination{{49}, Modifiers{8}}));
    EXPECT_NE(commandSpace, (KeyCombination{{49}, Modifiers::command | Modifiers::shift}));
    EXPECT_NE(commandSpace, (KeyCombination{{48}, Modifiers::command}));
    // Equal combinations must hash alike for use in hashed containers. Unequal ones are not
    // compared by hash, since collisions are allowed.
    EXPECT_EQ(std::hash<KeyCombination>{}(commandSpace), std::hash<KeyCombination>{}(KeyCombination{{49}, Modifiers{8}}));
}

// Combinations on a simulated Mac, whose keyboard layout and own shortcuts its scenario sets.
class KeyCombinationTest : public sim::test::SimulatedMacTest {
protected:
    Keyboard& keyboard = platform.keyboard();
    // Gathers what is logged under this category. A look returns the lines since the one before,
    // so each check starts from a clean slate.
    test::CategoryLogLines logged{"KeyCombination"};
};

TEST_F(KeyCombinationTest, TheDisplayFormIsTheSymbolsThenTheCapitalisedName) {
    // A key's fixed name wins, and the layout's character is used where there is no name. That is
    // why keys 83 and 18, both a 1, look different, and why key 10 leaves just the modifier
    // symbols.
    const struct {
        KeyCombination combination;
        const char* shown;
    } cases[] = {
        {{{49}, Modifiers::control | Modifiers::command}, "\u2303\u2318Space"},
        {{{49}, Modifiers::control}, "\u2303Space"},
        {{{0}, Modifiers::command | Modifiers::shift}, "\u21E7\u2318A"},  // the layout types a
        {{{83}, {}}, "1\u20E3"},                                          // the keypad's 1 in its keycap
        {{{18}, {}}, "1"},                                                // the main block's 1
        {{{59}, Modifiers::option}, "\u2325\u2303"},
        {{{122}, kAll}, "\u2303\u2325\u21E7\u2318F1"},
        {{{10}, Modifiers::command}, "\u2318"},  // no name, and the layout types nothing
        {{{10}, {}}, ""},
    };
    for (const auto& [combination, shown] : cases) EXPECT_EQ(combination.stringValue(keyboard), shown) << combination.key.rawValue;

    // Key 0 has no name, so without a layout its letter disappears and the command symbol stands
    // alone.
    world.setKeyboardLayout(sim::KeyboardLayout::none);
    EXPECT_EQ((KeyCombination{{0}, Modifiers::command}).stringValue(keyboard), "\u2318");
    EXPECT_EQ((KeyCombination{{49}, Modifiers::command}).stringValue(keyboard), "\u2318Space") << "names need no layout";
}

TEST_F(KeyCombinationTest, OnlyTheExactCombinationOfAnEnabledSystemShortcutIsReserved) {
    // The shortcuts are given with Carbon masks and must come back as modifier sets, in the same
    // order.
    world.setSymbolicHotKeys({{49, carbonModifiers::cmdKey}, {49, carbonModifiers::cmdKey | carbonModifiers::optionKey}});
    EXPECT_EQ(KeyCombination::systemReservedCombinations(keyboard),
              (std::vector<KeyCombination>{{{49}, Modifiers::command}, {{49}, Modifiers::command | Modifiers::option}}));
    const struct {
        KeyCombination combination;
        bool reserved;
    } cases[] = {
        {{{49}, Modifiers::command}, true},
        {{{49}, Modifiers::option | Modifiers::command}, true},
        {{{49}, Modifiers::shift | Modifiers::command}, false},  // an extra modifier
        {{{49}, {}}, false},                                     // fewer
        {{{48}, Modifiers::command}, false},
    };
    for (const auto& [combination, reserved] : cases) {
        EXPECT_EQ(combination.isReservedBySystem(keyboard), reserved) << combination.stringValue(keyboard);
    }
    // A list that could be read leaves no line, which sets this apart from the failures tested
    // below.
    EXPECT_TRUE(logged.sinceLastLook().empty());
}

TEST_F(KeyCombinationTest, ASymbolicHotKeyCountsOnlyWhenOnAndWellTyped) {
    // 0x100 is command and 0x400 is caps lock, so the entry must still equal plain Command-Space.
    const PlistDictionary on{{"kHISymbolicHotKeyEnabled", true},
                             {"kHISymbolicHotKeyCode", std::int64_t{49}},
                             {"kHISymbolicHotKeyModifiers", std::int64_t{0x100 | 0x400}}};
    EXPECT_EQ(KeyCombination::fromSymbolicHotKey(on), (KeyCombination{{49}, Modifiers::command})) << "caps lock dropped";
    // Copies the valid entry and changes one key, or removes it when given no value, so each
    // refusal below has a single cause.
    const auto with = [&](const char* key, std::optional<PlistValue> value) {
        PlistDictionary entry = on;
        if (value) {
            entry.insert_or_assign(key, *value);
        } else {
            entry.erase(key);
        }
        return entry;
    };
    // Types are matched strictly: the integer 1 is not taken for true, the text "49" is no key
    // code, and 1.5 is no mask.
    for (const PlistDictionary& entry :
         {with("kHISymbolicHotKeyEnabled", PlistValue(false)), with("kHISymbolicHotKeyEnabled", std::nullopt),
          with("kHISymbolicHotKeyEnabled", PlistValue(std::int64_t{1})), with("kHISymbolicHotKeyCode", std::nullopt),
          with("kHISymbolicHotKeyCode", PlistValue(std::string("49"))),
          with("kHISymbolicHotKeyModifiers", std::nullopt), with("kHISymbolicHotKeyModifiers", PlistValue(1.5))}) {
        EXPECT_EQ(KeyCombination::fromSymbolicHotKey(entry), std::nullopt);
    }
}

// The list is asked for at every test, so every failed test logs again.
TEST_F(KeyCombinationTest, AnUnreadableShortcutListReservesNothingAndLogsEachTime) {
    world.setSymbolicHotKeys({{49, carbonModifiers::cmdKey}});
    const KeyCombination commandSpace{{49}, Modifiers::command};
    const struct {
        sim::FaultKind kind;
        const char* logged;
    } cases[] = {
        {sim::FaultKind::errorCode, "ERROR CopySymbolicHotKeys returned invalid status: -50"},
        {sim::FaultKind::wrongType, "ERROR Failed to retrieve symbolic hotkeys"},
        {sim::FaultKind::missingValue, "ERROR Failed to retrieve symbolic hotkeys"},
    };
    for (const auto& [kind, line] : cases) {
        // Two rounds show that a failure is neither remembered nor logged just once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            {
                // The faults are armed under the world's mutex, and the inner block releases it
                // before the query runs.
                std::lock_guard lock(world.mutex());
                world.faults().arm({.call = "keyboard.symbolicHotKeys", .kind = kind, .errorCode = -50});
            }
            EXPECT_FALSE(commandSpace.isReservedBySystem(keyboard));
        }
        EXPECT_EQ(logged.sinceLastLook(), std::vector<std::string>(2, line));
    }
    // No fault is armed for this query, so the shortcut set at the start of the test is found
    // again.
    EXPECT_TRUE(commandSpace.isReservedBySystem(keyboard)) << "the list reads again once the system answers";
}

}  // namespace
}  // namespace vell
