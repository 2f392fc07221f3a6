/*
 * Pins down the JSON form in which a MenuBarItemGroupSet is stored, in both directions. One test
 * compares encoded bytes with exact text and decodes them back; two parameterised suites feed
 * stored text to the decoder, one expecting a set and the other an exact error message. Each row
 * travels from text to bytes through plistDataOf and then into decodeMenuBarItemGroupSet. Expected
 * sets are built with the set's own constructor, so the decoder must end at the same normal form
 * as that constructor.
 */
#include "Vell/Foundation/SettingsCodingError.h"
#include "Vell/ItemGroups/MenuBarItemGroupCoding.h"
#include "tests/Support/PlistDataOfText.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using test::plistDataOf;

constexpr std::string_view kFirstID = "0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10";
constexpr std::string_view kSecondID = "6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F";

std::string codingTestText(const PlistData& data) { return std::string(data.begin(), data.end()); }

TEST(MenuBarItemGroupCodingTest, WritesCompactJSONWithItsKeysInOrderAndNameOnlyWhenPresent) {
    // The first UUID is parsed from lower case and expected in upper case, and the namespaces go
    // in as y, x but are expected as x, y. The second group has no name, so its object must lack
    // the key rather than hold a null.
    const MenuBarItemGroupSet set(1,
                                  {{*UUID::parse("0f3b6c0e-1d2a-4c35-9c41-5b1e8e0d2f10"), "Chat", {"a", "b"}, true},
                                   {*UUID::parse(kSecondID), std::nullopt, {"c", "d"}, false}},
                                  {"com.example.y", "com.example.x"});
    const std::string expected =
        R"({"version":1,"groups":[{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10","name":"Chat",)"
        R"("memberIdentifiers":["a","b"],"isCollapsed":true},{"id":"6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F",)"
        R"("memberIdentifiers":["c","d"],"isCollapsed":false}],)"
        R"("suppressedAutomaticNamespaces":["com.example.x","com.example.y"]})";
    // Comparing the whole text fixes key order and spacing as well as values, so a reordering
    // fails here even though the JSON would mean the same.
    EXPECT_EQ(codingTestText(encodeMenuBarItemGroupSet(set)), expected);
    EXPECT_EQ(decodeMenuBarItemGroupSet(encodeMenuBarItemGroupSet(set)), set);
    // An empty set still writes its three keys, with empty arrays instead of leaving them out.
    EXPECT_EQ(codingTestText(encodeMenuBarItemGroupSet(MenuBarItemGroupSet::empty())),
              R"({"version":1,"groups":[],"suppressedAutomaticNamespaces":[]})");
}

// The name becomes part of the test's name, so it must be unique within the suite and hold only
// letters, digits and underscores.
struct ReadCase {
    std::string name;
    std::string stored;
    MenuBarItemGroupSet read;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row type's
// namespace; without it a failure would print the row as raw bytes.
void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }

class MenuBarItemGroupReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MenuBarItemGroupReadTest, ReadsTheNormalSetOfWhatIsStored) {
    EXPECT_EQ(decodeMenuBarItemGroupSet(plistDataOf(GetParam().stored)), GetParam().read);
}

// The comma after the id is written unconditionally, so rest must hold at least one key; an empty
// rest would leave a trailing comma, which is not JSON.
std::string storedGroup(std::string_view id, std::string_view rest) {
    return R"({"id":")" + std::string(id) + R"(",)" + std::string(rest) + "}";
}

MenuBarItemGroupSet readSetOf(std::int64_t version, std::vector<MenuBarItemGroup> groups) {
    return MenuBarItemGroupSet(version, std::move(groups), {});
}

// Odd but well-typed content is repaired, not refused. In the shared-member row the first group
// takes a and b, so the second, listing a and c, is left with c alone and goes, because a group
// needs two members. Version 3 passes through unchanged: rejecting newer versions is not the
// decoder's job.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, MenuBarItemGroupReadTest,
    ::testing::Values(
        ReadCase{"OnlyAnEmptyGroupListIsTheEmptySet", R"({"groups":[]})", MenuBarItemGroupSet::empty()},
        ReadCase{"MissingKeysReadAsTheirDefaults", "{}", MenuBarItemGroupSet::empty()},
        ReadCase{"VersionZeroReadsAsOne", R"({"version":0})", MenuBarItemGroupSet::empty()},
        ReadCase{"NegativeVersionReadsAsOne", R"({"version":-4})", MenuBarItemGroupSet::empty()},
        ReadCase{"NewerVersionStays", R"({"version":3})", readSetOf(3, {})},
        ReadCase{"SuppressedNamespacesCollapseTheirRepeats",
                 R"({"suppressedAutomaticNamespaces":["com.example.b","com.example.a","com.example.b"]})",
                 MenuBarItemGroupSet(1, {}, {"com.example.a", "com.example.b"})},
        ReadCase{"RepeatedMemberReadsOnce",
                 R"({"groups":[)" + storedGroup(kFirstID, R"("memberIdentifiers":["a","a","b"],"isCollapsed":false)") +
                     "]}",
                 readSetOf(1, {{*UUID::parse(kFirstID), std::nullopt, {"a", "b"}, false}})},
        ReadCase{"LaterGroupLosesASharedMemberAndGoesWithOneLeft",
                 R"({"groups":[)" + storedGroup(kFirstID, R"("memberIdentifiers":["a","b"],"isCollapsed":false)") +
                     "," + storedGroup(kSecondID, R"("memberIdentifiers":["a","c"],"isCollapsed":true)") + "]}",
                 readSetOf(1, {{*UUID::parse(kFirstID), std::nullopt, {"a", "b"}, false}})},
        ReadCase{"BlankNameReadsAsUnnamedAndOtherKeysAreIgnored",
                 R"({"extra":[1],"groups":[)" +
                     storedGroup(kFirstID, R"("isCollapsed":true,"name":"  \n","more":{},"memberIdentifiers":["a","b"])") +
                     "]}",
                 readSetOf(1, {{*UUID::parse(kFirstID), std::nullopt, {"a", "b"}, true}})},
        ReadCase{"NameReadsTrimmed",
                 R"({"groups":[)" +
                     storedGroup(kFirstID, R"("name":"  Chat ","memberIdentifiers":["a","b"],"isCollapsed":false)") +
                     "]}",
                 readSetOf(1, {{*UUID::parse(kFirstID), "Chat", {"a", "b"}, false}})}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

struct RefusalCase {
    std::string name;
    std::string stored;
    // Compared with the whole of what(), so rewording a message in the decoder means changing the
    // row too.
    std::string reason;
};

void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }

class MenuBarItemGroupRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MenuBarItemGroupRefusalTest, FailsTheWholeValue) {
    try {
        decodeMenuBarItemGroupSet(plistDataOf(GetParam().stored));
        // Reached only when decoding returns normally. An exception of another type is not caught
        // below and fails the test as well.
        ADD_FAILURE() << "read";
    } catch (const SettingsDecodingError& error) {
        EXPECT_EQ(error.what(), GetParam().reason);
    }
}

// A valid group placed ahead of one without an id, to show that a single bad group fails the whole
// value and the good one is not kept.
const std::string kGoodGroup = storedGroup(kSecondID, R"("memberIdentifiers":["x","y"],"isCollapsed":false)");

// The messages fall into three kinds: a required key that is absent, a value of the wrong JSON
// type, and a value of the right type with unusable content. 9223372036854775808 is 2^63, one more
// than a signed 64-bit integer can hold, so it counts as corrupted and not as a type mismatch. A
// name may be missing, yet a name that is a number is still refused.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, MenuBarItemGroupRefusalTest,
    ::testing::Values(
        RefusalCase{"NotAnObject", "[]", "the data is not a JSON object"},
        RefusalCase{"NotJSON", "{", "the data is not a JSON object"},
        RefusalCase{"VersionNotAnInteger", R"({"version":1.5})", "type mismatch: version is not an integer"},
        RefusalCase{"VersionPastSixtyFourBits", R"({"version":9223372036854775808})",
                    "data corrupted: version does not fit a 64-bit integer"},
        RefusalCase{"GroupsNotAnArray", R"({"groups":{}})", "type mismatch: groups is not an array"},
        RefusalCase{"GroupWithoutID",
                    R"({"groups":[)" + kGoodGroup + R"(,{"memberIdentifiers":["a","b"],"isCollapsed":false}]})",
                    "key not found: id"},
        RefusalCase{"IDNotAUUID",
                    R"({"groups":[)" + storedGroup("0F3B6C0E-1D2A-4C35-9C41", R"("memberIdentifiers":[],"isCollapsed":false)") +
                        "]}",
                    "data corrupted: id is not a UUID"},
        RefusalCase{"GroupWithoutMembers", R"({"groups":[)" + storedGroup(kFirstID, R"("isCollapsed":false)") + "]}",
                    "key not found: memberIdentifiers"},
        RefusalCase{"GroupWithoutCollapsedFlag",
                    R"({"groups":[)" + storedGroup(kFirstID, R"("memberIdentifiers":["a","b"])") + "]}",
                    "key not found: isCollapsed"},
        RefusalCase{"NameNotText",
                    R"({"groups":[)" +
                        storedGroup(kFirstID, R"("name":1,"memberIdentifiers":["a","b"],"isCollapsed":false)") + "]}",
                    "type mismatch: name is not text"},
        RefusalCase{"SuppressedNamespaceNotText", R"({"suppressedAutomaticNamespaces":["a",2]})",
                    "type mismatch: suppressedAutomaticNamespaces holds a non-text"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vell
