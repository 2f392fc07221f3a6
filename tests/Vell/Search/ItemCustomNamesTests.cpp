/*
 * Checks how a menu bar item's own name is trimmed and kept in a settings dictionary that maps
 * item identifiers to text. One test calls the trimming function alone; the fixture's tests write
 * through storeCustomName and read the whole dictionary back, so a change to a neighbouring entry
 * fails them too.
 */
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/Search/ItemCustomNames.h"
#include "tests/Support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

constexpr char kCustomNamesKey[] = "MenuBarItemCustomNames";

TEST(ItemCustomNamesTest, SpacesAndTabsAreTrimmedButLineBreaksStay) {
    // Only spaces and tabs at the ends go: " \n Wi-Fi" loses its first space, then the line break
    // stops the trimming and shields the space behind it.
    const struct {
        const char* name;
        const char* trimmed;
    } cases[] = {
        {"Wi-Fi", "Wi-Fi"},          {"  Wi-Fi \t", "Wi-Fi"}, {"\tmy  item\t", "my  item"},
        {"   ", ""},                 {"", ""},                {"\nWi-Fi\n", "\nWi-Fi\n"},
        {" \n Wi-Fi", "\n Wi-Fi"},
    };
    for (const auto& [name, trimmed] : cases) EXPECT_EQ(trimmedCustomName(name), trimmed) << '"' << name << '"';
}

// The names in a settings domain of the test's own.
class ItemCustomNamesStoreTest : public ::testing::Test {
protected:
    std::optional<PlistValue> storedNames() const { return defaults.value(kCustomNamesKey); }

    // Declared before the defaults, so it is constructed first and destroyed last.
    TemporaryHome home{"custom-names"};
    UserDefaults defaults{"com.dravik.Vell.custom-names-test"};
};

TEST_F(ItemCustomNamesStoreTest, ANameIsStoredTrimmedAndBlanksRemoveItsEntryAlone) {
    ASSERT_TRUE(storeCustomName(defaults, "com.example.app:Item-0", "  Mail  "));
    EXPECT_EQ(storedNames(), PlistValue(PlistDictionary{{"com.example.app:Item-0", std::string("Mail")}}));
    ASSERT_TRUE(storeCustomName(defaults, "com.example.other:Clock:2", "Clock"));
    // The blank name trims to "", which takes the entry out of the dictionary instead of storing
    // an empty text.
    ASSERT_TRUE(storeCustomName(defaults, "com.example.app:Item-0", " \t "));
    EXPECT_EQ(storedNames(), PlistValue(PlistDictionary{{"com.example.other:Clock:2", std::string("Clock")}}));
}

TEST_F(ItemCustomNamesStoreTest, EntriesThatAreNotTextStayAsTheyWereStored) {
    const PlistDictionary stored{{"com.example.app:Item-0", std::string("Mail")}, {"odd", 12}, {"list", PlistArray{}}};
    defaults.set(kCustomNamesKey, stored);
    ASSERT_TRUE(storeCustomName(defaults, "com.example.app:Item-1", "Notes"));
    PlistDictionary expected = stored;
    expected.insert_or_assign("com.example.app:Item-1", std::string("Notes"));
    EXPECT_EQ(storedNames(), PlistValue(expected));
}

TEST_F(ItemCustomNamesStoreTest, AStoredValueThatIsNoDictionaryIsNotOverwritten) {
    defaults.set(kCustomNamesKey, std::string("not names"));
    // The false result is how a caller learns that nothing was written.
    EXPECT_FALSE(storeCustomName(defaults, "com.example.app:Item-0", "Mail"));
    EXPECT_EQ(storedNames(), PlistValue(std::string("not names")));
}

}  // namespace
}  // namespace vell::test
