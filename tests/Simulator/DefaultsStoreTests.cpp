/*
 * Checks the simulator's defaults store against UserDefaults reading and writing the same domains,
 * so that the stored type is tested as well as the round trip. The general setter refuses bad
 * input with an exception; the status-item setters take the same input without one, and reading it
 * back finds nothing.
 */
#include "Simulator/Model/DefaultsStore.h"

#include "Platform/Defaults/UserDefaults.h"
#include "tests/Support/TemporaryHome.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace vell::sim {
namespace {

using nlohmann::json;

class DefaultsStoreTest : public ::testing::Test {
protected:
    // Members are built in declared order, so the temporary home is in place before the store and
    // outlives it.
    vell::test::TemporaryHome home{"defaults-store"};
    DefaultsStore store;
};

struct KindCase {
    const char* name;
    json value;
    PlistValue stored;
    // GoogleTest finds this by argument-dependent lookup and names the case in its messages.
    friend void PrintTo(const KindCase& kindCase, std::ostream* out) { *out << kindCase.name; }
};

class DefaultsStoreKindTest : public DefaultsStoreTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DefaultsStoreKindTest, StoresEachKindAsThePlatformReadsItAndReadsItBack) {
    const KindCase& kindCase = GetParam();
    store.set("com.example.app", "Key", kindCase.value);

    // The store's own round trip would not show a value kept under the wrong type; this reading
    // does.
    EXPECT_EQ(UserDefaults("com.example.app").value("Key"), kindCase.stored);
    EXPECT_EQ(store.value("com.example.app", "Key"), kindCase.value);
}

// 18446744073709551615 is the largest unsigned 64-bit number and fits no signed one, so it is
// expected as unsigned while 12 is expected as signed. The string "12" must stay a string.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DefaultsStoreKindTest,
    ::testing::Values(KindCase{"Boolean", true, true}, KindCase{"Integer", 12, std::int64_t{12}},
                      KindCase{"LargeUnsigned", 18446744073709551615u, std::uint64_t{18446744073709551615u}},
                      KindCase{"Real", 12.5, 12.5}, KindCase{"String", "12", std::string("12")},
                      KindCase{"Array", json::array({1, "a"}), PlistArray{std::int64_t{1}, std::string("a")}},
                      KindCase{"Object", json{{"k", false}}, PlistDictionary{{"k", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DefaultsStoreTest, ValuesWithoutAJsonFormReadAsNullAndNullIsNeverStored) {
    UserDefaults("com.example.app").set("Data", PlistData{1, 2});

    EXPECT_TRUE(store.value("com.example.app", "Data").is_null());
    EXPECT_THROW(store.set("com.example.app", "Key", nullptr), std::invalid_argument);
    // The refused null must leave no value behind either.
    EXPECT_FALSE(UserDefaults("com.example.app").value("Key"));
}

TEST_F(DefaultsStoreTest, KeysNoFileCanHoldAreRefusedAndTheStatusBarKeepsNone) {
    EXPECT_THROW(store.set("../escape", "Key", 1), std::invalid_argument);
    EXPECT_THROW(store.set("", "Key", 1), std::invalid_argument);
    // The byte 0xff never occurs in UTF-8, so this key is not valid text.
    EXPECT_THROW(store.set("com.example.app", "Key\xff", 1), std::invalid_argument);

    store.setStatusItemValue("../escape", kPreferredPositionKey, "item", json(3));
    store.setStatusItemValue("com.example.app", kPreferredPositionKey, "item\xff", json(3));
    EXPECT_EQ(store.preferredPosition("../escape", "item"), std::nullopt);
    EXPECT_EQ(store.preferredPosition("com.example.app", "item\xff"), std::nullopt);
    EXPECT_TRUE(store.value("", "Key").is_null());
}

TEST_F(DefaultsStoreTest, StatusItemKeysAreReadOnlyInTheirOwnType) {
    // The text "7" is no position and the number 1 is no flag: both read as missing instead of
    // being converted.
    store.setStatusItemValue("com.example.app", kPreferredPositionKey, "item", json("7"));
    store.setStatusItemValue("com.example.app", kVisibleKey, "item", json(1));
    EXPECT_EQ(store.preferredPosition("com.example.app", "item"), std::nullopt);
    EXPECT_EQ(store.statusItemFlag("com.example.app", kVisibleKey, "item"), std::nullopt);

    store.setStatusItemValue("com.example.app", kPreferredPositionKey, "item", json(7));
    EXPECT_EQ(store.preferredPosition("com.example.app", "item"), 7);
    // Setting no value clears the 7 stored just before.
    store.setStatusItemValue("com.example.app", kPreferredPositionKey, "item", std::nullopt);
    EXPECT_EQ(store.preferredPosition("com.example.app", "item"), std::nullopt);
}

}  // namespace
}  // namespace vell::sim
