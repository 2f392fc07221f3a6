/*
 * Checks the cleaning of stored section orders before they are used. profileItemIdentifiers drops
 * entries that cannot stand for a real item, as well as duplicates, and keeps the rest in order;
 * canonicalizedSectionOrder rewrites namespaces known under an alias. Both are plain functions
 * from one order to another, so each case is an input with its expected output.
 */
#include "Vell/ItemManager/SectionOrderPruning.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell {
namespace {

// displayNames holds the names under which Control Center runs; old entries may carry such a name
// where the bundle identifier belongs.
struct PruningCase {
    std::string name;
    SectionOrder stored;
    std::set<std::string> displayNames;
    SectionOrder kept;
};

// Builds the identifier from the app's actual namespace, so the cases do not depend on how that is
// spelled.
std::string own(std::string_view title) {
    return MenuBarItemTag::Namespace::ownApp().description() + ":" + std::string(title);
}

// Whether an entry stays can depend on others, even in another section. A Control Center entry
// Weather goes when a regular application lists the same title, and an entry under a display name
// goes only when proper Control Center entries exist beside it. A section that loses its last
// entry stays as an empty list.
TEST(SectionOrderPruningTest, RemovesWhatCanNeverMatchAndKeepsTheOrder) {
    // Duplicates are settled by section, not by their place in the input: com.b:B is listed in
    // hidden and visible, and visible keeps it because it claims first. A key that names no
    // section neither takes entries from the sections nor loses any to them.
    const std::vector<PruningCase> cases = {
        {"regular entries kept in order", {{"hidden", {"com.b:B", "com.a:A"}}}, {}, {{"hidden", {"com.b:B", "com.a:A"}}}},
        {"a module title filed under another namespace", {{"hidden", {"com.a:WiFi", "com.a:BentoBox-2"}}}, {},
         {{"hidden", {}}}},
        {"own control items and spacers kept, other own entries not",
         {{"visible", {own("Vell.ControlItem.Visible"), own("Vell.Spacer.1"), own("Settings")}}}, {},
         {{"visible", {own("Vell.ControlItem.Visible"), own("Vell.Spacer.1")}}}},
        {"clone windows", {{"hidden", {"com.a:System Status Item Clone", "com.a:System Status Item Clone:2"}}}, {},
         {{"hidden", {}}}},
        {"a title that repeats its namespace", {{"hidden", {"com.a:com.a", "com.a:com.a:1"}}}, {}, {{"hidden", {}}}},
        {"empty or index-only Control Center titles",
         {{"hidden", {"com.apple.controlcenter:", "com.apple.controlcenter::3", "com.apple.controlcenter:WiFi"}}}, {},
         {{"hidden", {"com.apple.controlcenter:WiFi"}}}},
        {"a Control Center title a regular entry also has",
         {{"hidden", {"com.apple.controlcenter:Weather"}}, {"visible", {"com.example.weather:Weather"}}}, {},
         {{"hidden", {}}, {"visible", {"com.example.weather:Weather"}}}},
        {"a display-name namespace beside Control Center entries",
         {{"hidden", {"Control Center:Anything", "com.apple.controlcenter:WiFi"}}}, {"Control Center"},
         {{"hidden", {"com.apple.controlcenter:WiFi"}}}},
        {"a display-name namespace alone keeps what stands for nothing else",
         {{"hidden", {"Control Center:Anything"}}}, {"Control Center"}, {{"hidden", {"Control Center:Anything"}}}},
        {"a namespace with whitespace standing in for a regular item",
         {{"hidden", {"Some Agent:Item-3:1", "Some Agent:Helper"}}, {"visible", {"com.a:Item-3"}}}, {},
         {{"hidden", {"Some Agent:Helper"}}, {"visible", {"com.a:Item-3"}}}},
        // An application without a bundle identifier files its items under its name, and an item it makes without
        // an autosave name is titled "Item-" and its index: such an entry once counted its own title and went.
        {"a namespace with whitespace keeps a generic title listed under no bundle identifier",
         {{"hidden", {"Some Agent:Item-4"}}, {"visible", {"Other Agent:Item-4"}}}, {},
         {{"hidden", {"Some Agent:Item-4"}}, {"visible", {"Other Agent:Item-4"}}}},
        {"sections claim in the order visible, hidden, always-hidden",
         {{"alwaysHidden", {"com.a:A"}}, {"hidden", {"com.a:A", "com.b:B"}}, {"visible", {"com.b:B"}}}, {},
         {{"alwaysHidden", {}}, {"hidden", {"com.a:A"}}, {"visible", {"com.b:B"}}}},
        {"another key claims only within itself",
         {{"other", {"com.a:A", "com.a:A"}}, {"visible", {"com.a:A"}}}, {},
         {{"other", {"com.a:A"}}, {"visible", {"com.a:A"}}}},
    };
    for (const PruningCase& test : cases) {
        EXPECT_EQ(profileItemIdentifiers(test.stored, test.displayNames), test.kept) << test.name;
    }
}

TEST(SectionOrderPruningTest, CanonicalisingRewritesOnlyAliasedNamespaces) {
    // The three entries are the alias with a title and an instance suffix, the alias alone, and
    // the alias as a title under another namespace.
    const SectionOrder stored = {{"hidden", {"at.obdev.littlesnitch.agent:Snitch:2", "at.obdev.littlesnitch.agent",
                                             "com.a:at.obdev.littlesnitch.agent"}}};
    // Only the leading namespace is replaced, so the suffix :2 survives, and the last entry, where
    // the same text is a title, comes back unchanged.
    const SectionOrder canonical = {
        {"hidden", {"at.obdev.littlesnitch:Snitch:2", "at.obdev.littlesnitch", "com.a:at.obdev.littlesnitch.agent"}}};
    EXPECT_EQ(canonicalizedSectionOrder(stored), canonical);
}

}  // namespace
}  // namespace vell
