/*
 * Checks how the manager loads its two stored values, the shared configuration and the per-Space
 * overrides. A parameter row puts property-list values into fresh defaults, a manager loads them,
 * and the test compares the log lines and what the defaults hold afterwards. A configuration that
 * reads is written back in full, while a value that fails to read stays as it was, so a failed
 * load does not destroy the stored data.
 */
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "tests/Support/CategoryLogLines.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using ::testing::ElementsAreArray;

// Copies the characters as raw bytes without a terminating zero, the form in which the JSON is
// stored.
PlistValue plistDataValue(std::string_view text) { return PlistValue(PlistData(text.begin(), text.end())); }

struct StoredAppearanceCase {
    std::string name;
    std::vector<std::pair<std::string, PlistValue>> stored;
    // The expected log lines in order, each starting with its level. An empty list demands that
    // nothing is logged.
    std::vector<std::string> lines;
    // The stored configuration reads, so it is written back whole in the current form.
    bool rewritesConfiguration = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of a dump
// of the structure.
void PrintTo(const StoredAppearanceCase& row, std::ostream* out) { *out << row.name; }

class MenuBarAppearanceManagerTest : public test::VirtualTimeFixture,
                                     public ::testing::WithParamInterface<StoredAppearanceCase> {
protected:
    // Must stay above the reference below, which is bound to the object this member owns.
    test::FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    test::CategoryLogLines lines{"MenuBarAppearanceManager"};
};

TEST_P(MenuBarAppearanceManagerTest, ReadsBothKeysAndLogsWhatDoesNotRead) {
    // The values go in before loadConfiguration, which is the call that reads them. The row
    // without values leaves the defaults untouched.
    for (const auto& [key, value] : GetParam().stored) defaults.set(key, value);
    MenuBarAppearanceManager manager(defaults);

    manager.loadConfiguration();

    EXPECT_THAT(lines.sinceLastLook(), ElementsAreArray(GetParam().lines));
    for (const auto& [key, value] : GetParam().stored) {
        if (GetParam().rewritesConfiguration && key == "MenuBarAppearanceConfigurationV2") {
            EXPECT_EQ(defaults.value(key),
                      PlistValue(encodeMenuBarAppearanceConfigurationData(manager.configuration.get())));
            // Guards against a row whose stored text already equals the full encoding, for which
            // the check above would pass without any rewrite.
            EXPECT_NE(defaults.value(key), value) << "written back whole";
        } else {
            EXPECT_EQ(defaults.value(key), value) << key << " is kept";
        }
    }
    if (GetParam().stored.empty()) {
        EXPECT_TRUE(defaults.dictionaryRepresentation().empty()) << "nothing written";
    }
}

// A value that is not data is skipped without a log line, while data that does not decode is
// logged. One bad member spoils its whole value: shapeKind 7 fails although isDynamic reads, and
// Space 6 fails although Space 5 does. The logged path names the member, as in 6.isInset, where 0
// is a number and not a boolean. The row names become test names, so they may hold only letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    StoredForms, MenuBarAppearanceManagerTest,
    ::testing::Values(
        StoredAppearanceCase{"NothingStored", {}, {}},
        StoredAppearanceCase{"Objects",
                             {{"MenuBarAppearanceConfigurationV2", plistDataValue(R"({"isDynamic":false})")},
                              {"MenuBarAppearanceSpaceOverrides", plistDataValue("{}")}},
                             {},
                             true},
        StoredAppearanceCase{"NotData", {{"MenuBarAppearanceConfigurationV2", PlistValue(true)}}, {}},
        StoredAppearanceCase{
            "NeitherReads",
            {{"MenuBarAppearanceConfigurationV2", plistDataValue("{")},
             {"MenuBarAppearanceSpaceOverrides", plistDataValue("[]")}},
            {"ERROR Error decoding menu bar appearance configuration: the data is not valid JSON",
             "ERROR Error decoding per-Space appearance overrides: the data is not a JSON object"}},
        StoredAppearanceCase{
            "AMemberDoesNotRead",
            {{"MenuBarAppearanceConfigurationV2", plistDataValue(R"({"isDynamic":true,"shapeKind":7})")},
             {"MenuBarAppearanceSpaceOverrides", plistDataValue(R"({"5":{},"6":{"isInset":0}})")}},
            {"ERROR Error decoding menu bar appearance configuration: shapeKind: Invalid MenuBarShapeKind: 7",
             "ERROR Error decoding per-Space appearance overrides: 6.isInset: type mismatch: expected a boolean"}}),
    [](const ::testing::TestParamInfo<StoredAppearanceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vell
