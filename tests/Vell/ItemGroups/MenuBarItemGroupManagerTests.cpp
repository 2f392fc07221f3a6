/*
 * Checks what MenuBarItemGroupManager makes of the value it finds in the user defaults when it is
 * created. Each row puts a value, or nothing, under the key, builds a manager, and then compares
 * three things: the loaded set, the log lines written on the way, and the stored value afterwards.
 * The order matters, since loading happens in the constructor and a value set later would not be
 * seen by it. Content that cannot be used yields an empty set while the stored value stays as it
 * was.
 */
#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/PlistDataOfText.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace vell {
namespace {

using test::plistDataOf;

using ::testing::ElementsAreArray;

constexpr std::string_view kKey = "MenuBarItemGroups";

// Dereferences the parse result unchecked, so the text must be a valid UUID.
UUID managerTestUUID(std::string_view text) { return *UUID::parse(text); }

struct StoredGroupsCase {
    std::string name;
    // No value means the key is left unset, which also makes the final comparison check that the
    // manager wrote nothing there.
    std::optional<PlistValue> stored;
    MenuBarItemGroupSet loaded;
    // The exact log lines in order; an empty list demands silence, not merely that nothing is
    // checked.
    std::vector<std::string> lines;
};

void PrintTo(const StoredGroupsCase& row, std::ostream* out) { *out << row.name; }

// The parameter comes in through WithParamInterface because TestWithParam brings its own
// testing::Test base, which would clash with the one VirtualTimeFixture already supplies.
class MenuBarItemGroupManagerTest : public test::VirtualTimeFixture,
                                    public ::testing::WithParamInterface<StoredGroupsCase> {
protected:
    test::FreshStandardDefaults standardDefaults;
    // Bound to the member above, so the two must keep this order of declaration.
    UserDefaults& defaults = standardDefaults.defaults();
    // Being a fixture member, this exists before the test body creates the manager, so lines
    // logged during construction are caught.
    test::CategoryLogLines lines{"MenuBarItemGroupManager"};
};

TEST_P(MenuBarItemGroupManagerTest, LoadsTheStoredGroupsAtCreationAndNeverWritesThem) {
    const StoredGroupsCase& example = GetParam();
    if (example.stored) defaults.set(kKey, *example.stored);

    const MenuBarItemGroupManager manager(defaults);

    EXPECT_EQ(manager.groupSet.get(), example.loaded);
    EXPECT_THAT(lines.sinceLastLook(), ElementsAreArray(example.lines));
    EXPECT_EQ(defaults.value(kKey), example.stored) << "the stored value is left as it was";
}

// The namespace appears twice here while the expected log line counts one, which shows that the
// counts are taken after normalisation.
const std::string kTwoGroups =
    R"({"version":1,"groups":[{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10","name":"Chat","memberIdentifiers":["a","b"],)"
    R"("isCollapsed":false},{"id":"6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F","memberIdentifiers":["c","d"],"isCollapsed":true}],)"
    R"("suppressedAutomaticNamespaces":["com.example.x","com.example.x"]})";

// A string holding valid JSON is not data, so it reads as nothing stored and logs nothing. In the
// unnormal row the first group keeps a and b, the second loses b, is left with c and goes, so the
// log reports 1 group. Undecodable data gives an ERROR with the decoder's message, whereas version
// 2 decodes well but is above the supported 1, so it gets a NOTICE and an empty set.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, MenuBarItemGroupManagerTest,
    ::testing::Values(
        StoredGroupsCase{"NothingStored", std::nullopt, {}, {}},
        StoredGroupsCase{"NotData", PlistValue(std::string(R"({"groups":[]})")), {}, {}},
        StoredGroupsCase{"EmptyObjectReadsAsNoGroupsAndLogsNothing", PlistValue(plistDataOf("{}")), {}, {}},
        StoredGroupsCase{"GroupsAndSuppressedNamespaces",
                         PlistValue(plistDataOf(kTwoGroups)),
                         MenuBarItemGroupSet(
                             1,
                             {{managerTestUUID("0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10"), "Chat", {"a", "b"}, false},
                              {managerTestUUID("6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F"), std::nullopt, {"c", "d"}, true}},
                             {"com.example.x"}),
                         {"INFO loaded 2 group(s), 1 suppressed namespace(s)"}},
        StoredGroupsCase{"UnnormalSetLoadsNormalised",
                         PlistValue(plistDataOf(
                             R"({"version":0,"groups":[{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10","name":" ",)"
                             R"("memberIdentifiers":["a","a","b"],"isCollapsed":false},{"id":)"
                             R"("6C1B8A7E-2B7D-4E0A-8F3C-1A2B3C4D5E6F","memberIdentifiers":["b","c"],"isCollapsed":true}]})")),
                         MenuBarItemGroupSet(
                             1, {{managerTestUUID("0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10"), std::nullopt, {"a", "b"}, false}},
                             {}),
                         {"INFO loaded 1 group(s), 0 suppressed namespace(s)"}},
        StoredGroupsCase{"NotJSON",
                         PlistValue(plistDataOf("groups")),
                         {},
                         {"ERROR failed to decode persisted groups, starting empty: the data is not a JSON object"}},
        StoredGroupsCase{"GroupWithoutIdentifier",
                         PlistValue(plistDataOf(R"({"groups":[{"memberIdentifiers":["a","b"],"isCollapsed":false}]})")),
                         {},
                         {"ERROR failed to decode persisted groups, starting empty: key not found: id"}},
        StoredGroupsCase{"MembersNotText",
                         PlistValue(plistDataOf(R"({"groups":[{"id":"0F3B6C0E-1D2A-4C35-9C41-5B1E8E0D2F10",)"
                                                R"("memberIdentifiers":[1],"isCollapsed":false}]})")),
                         {},
                         {"ERROR failed to decode persisted groups, starting empty: type mismatch: memberIdentifiers "
                          "holds a non-text"}},
        StoredGroupsCase{"NewerVersion",
                         PlistValue(plistDataOf(R"({"version":2,"groups":[]})")),
                         {},
                         {"NOTICE persisted groups are version 2 > 1; ignoring them this launch and leaving the "
                          "stored value untouched"}}),
    [](const ::testing::TestParamInfo<StoredGroupsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vell
