/*
 * Checks how layout identifiers of the form namespace:title, with an optional trailing instance
 * number, are taken apart, brought to a canonical namespace and filtered for a stored layout.
 * Canonicalising rewrites entries one for one and keeps repeats, while profileItemIdentifiers
 * removes entries and lets one section claim what another then loses. Both work on a SectionOrder
 * and keep its keys, even when a list is empty. The filter looks across sections, so whether an
 * entry stays can depend on entries elsewhere.
 */
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/Items/MenuBarItemTag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vell {
namespace {

using LayoutSolver::canonicalizedSectionOrder;
using LayoutSolver::profileItemIdentifiers;

// Takes the namespace text from the tag itself, so the rows hold whatever that description is.
std::string ownIdentifier(std::string_view title) {
    return MenuBarItemTag::Namespace::ownApp().description() + ":" + std::string(title);
}

// The first colon ends the namespace, and without one the whole text is namespace with an empty
// title. The base title loses a last part only if that is a number: Title:2 becomes Title, but
// Title:x and Title: stay whole. The alias is replaced in the namespace alone, so the same text as
// a title is left as it is.
TEST(LayoutIdentifierPartsTest, NamespaceTitleBaseTitleAndCanonicalForm) {
    struct Case {
        std::string identifier;
        std::string namespaceText;
        std::string title;
        std::string baseTitle;
        std::string canonical;
    };
    const std::vector<Case> cases = {
        {"com.a:Title", "com.a", "Title", "Title", "com.a:Title"},
        {"com.a:Title:2", "com.a", "Title:2", "Title", "com.a:Title:2"},
        {"com.a:Title:x", "com.a", "Title:x", "Title:x", "com.a:Title:x"},
        {"com.a:Title:", "com.a", "Title:", "Title:", "com.a:Title:"},
        {"com.a", "com.a", "", "", "com.a"},
        {":Title", "", "Title", "Title", ":Title"},
        {"at.obdev.littlesnitch.agent:Snitch:2", "at.obdev.littlesnitch.agent", "Snitch:2", "Snitch",
         "at.obdev.littlesnitch:Snitch:2"},
        {"at.obdev.littlesnitch.agent", "at.obdev.littlesnitch.agent", "", "", "at.obdev.littlesnitch"},
        {"com.a:at.obdev.littlesnitch.agent", "com.a", "at.obdev.littlesnitch.agent", "at.obdev.littlesnitch.agent",
         "com.a:at.obdev.littlesnitch.agent"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(LayoutSolver::identifierNamespace(test.identifier), test.namespaceText) << test.identifier;
        EXPECT_EQ(LayoutSolver::identifierTitle(test.identifier), test.title) << test.identifier;
        EXPECT_EQ(LayoutSolver::identifierBaseTitle(test.identifier), test.baseTitle) << test.identifier;
        EXPECT_EQ(LayoutSolver::canonicalIdentifier(test.identifier), test.canonical) << test.identifier;
    }
}

// In the list under "other", two entries become equal and both stay, so a caller that needs unique
// entries must drop the repeats itself.
TEST(LayoutIdentifierPartsTest, CanonicalisingKeepsKeysLengthsAndOrder) {
    const SectionOrder stored = {{"hidden", {"at.obdev.littlesnitch.agent:Snitch:2", "at.obdev.littlesnitch.agent",
                                             "com.a:at.obdev.littlesnitch.agent"}},
                                 {"other", {"at.obdev.littlesnitch.agent:X", "at.obdev.littlesnitch:X"}},
                                 {"visible", {}}};
    const SectionOrder canonical = {
        {"hidden", {"at.obdev.littlesnitch:Snitch:2", "at.obdev.littlesnitch", "com.a:at.obdev.littlesnitch.agent"}},
        {"other", {"at.obdev.littlesnitch:X", "at.obdev.littlesnitch:X"}},
        {"visible", {}}};
    EXPECT_EQ(canonicalizedSectionOrder(stored), canonical);
}

struct LayoutFilterCase {
    std::string name;
    SectionOrder stored;
    // Namespace names to drop, but only beside Control Center entries: Control Center:Anything
    // goes when com.apple.controlcenter:WiFi is listed too and stays when it is the sole entry.
    std::set<std::string> excluding;
    SectionOrder kept;
};

// Some entries fall by their own form, such as a title that repeats its namespace, others because
// another entry has the same title. A Control Center title gives way to another bundle identifier,
// as Weather does to com.example.weather, while a namespace with whitespace gives way to both.
TEST(LayoutIdentifierFilterTest, KeepsWhatALayoutMayManageInOrder) {
    // In the row on section order, visible claims com.b:B, hidden then keeps one com.a:A and loses
    // the rest, and alwaysHidden ends empty although it is listed first. Claims go by normalised
    // identifier: titles under ddddxxx.LyricsX count as one, so of "One line" and "Another line"
    // the first stays. A claim holds even if the claiming entry is itself dropped. Under the key
    // "other" only exact repeats go, and nothing is lost to visible.
    const std::vector<LayoutFilterCase> cases = {
        {"regular entries kept in order", {{"hidden", {"com.b:B", "com.a:A"}}}, {}, {{"hidden", {"com.b:B", "com.a:A"}}}},
        {"a module title filed under another namespace", {{"hidden", {"com.a:WiFi", "com.a:BentoBox-2"}}}, {},
         {{"hidden", {}}}},
        {"own control items and spacers kept, other own entries not",
         {{"visible", {ownIdentifier("Vell.ControlItem.Visible"), ownIdentifier("Vell.ControlItem.Hidden:1"),
                       ownIdentifier("Vell.Spacer.1"), ownIdentifier("Settings")}}},
         {},
         {{"visible", {ownIdentifier("Vell.ControlItem.Visible"), ownIdentifier("Vell.ControlItem.Hidden:1"),
                       ownIdentifier("Vell.Spacer.1")}}}},
        {"clone windows", {{"hidden", {"com.a:System Status Item Clone", "com.a:System Status Item Clone:2"}}}, {},
         {{"hidden", {}}}},
        {"a title that repeats its namespace", {{"hidden", {"com.a:com.a", "com.a:com.a:1"}}}, {}, {{"hidden", {}}}},
        {"empty or index-only Control Center titles",
         {{"hidden", {"com.apple.controlcenter:", "com.apple.controlcenter::3", "com.apple.controlcenter:WiFi"}}}, {},
         {{"hidden", {"com.apple.controlcenter:WiFi"}}}},
        {"a Control Center title another namespace also has",
         {{"hidden", {"com.apple.controlcenter:Weather"}}, {"visible", {"com.example.weather:Weather"}}}, {},
         {{"hidden", {}}, {"visible", {"com.example.weather:Weather"}}}},
        {"an excluded name beside Control Center entries",
         {{"hidden", {"Control Center:Anything", "com.apple.controlcenter:WiFi"}}}, {"Control Center"},
         {{"hidden", {"com.apple.controlcenter:WiFi"}}}},
        {"an excluded name alone keeps what stands for nothing else",
         {{"hidden", {"Control Center:Anything"}}}, {"Control Center"}, {{"hidden", {"Control Center:Anything"}}}},
        {"a namespace with whitespace repeating a Control Center title, a divider or a spacer",
         {{"hidden", {"Some Agent:Weather", "Some Agent:Vell.ControlItem.Hidden", "Some Agent:x.Spacer.y",
                      "com.apple.controlcenter:Weather"}}},
         {},
         {{"hidden", {"com.apple.controlcenter:Weather"}}}},
        {"a namespace with whitespace repeating a bundle identifier's title",
         {{"hidden", {"Some Agent:Helper", "Some Agent:Other"}}, {"visible", {"com.a:Helper"}}}, {},
         {{"hidden", {"Some Agent:Other"}}, {"visible", {"com.a:Helper"}}}},
        // An application without a bundle identifier files its items under its name, and an item it makes
        // without an autosave name is titled "Item-" and its index: such a title stands for nothing else.
        {"a generic slot title under a namespace with whitespace stays",
         {{"hidden", {"Some Agent:Item-3:1", "Some Agent:Item-4"}}, {"visible", {"com.a:Item-3", "Other Agent:Item-4"}}},
         {},
         {{"hidden", {"Some Agent:Item-3:1", "Some Agent:Item-4"}}, {"visible", {"com.a:Item-3", "Other Agent:Item-4"}}}},
        {"sections claim in the order visible, hidden, always-hidden",
         {{"alwaysHidden", {"com.a:A"}}, {"hidden", {"com.a:A", "com.b:B", "com.a:A"}}, {"visible", {"com.b:B"}}}, {},
         {{"alwaysHidden", {}}, {"hidden", {"com.a:A"}}, {"visible", {"com.b:B"}}}},
        {"a dropped entry still claims its normalised identifier",
         {{"hidden", {"ddddxxx.LyricsX:Some line"}}, {"visible", {"ddddxxx.LyricsX:ddddxxx.LyricsX"}}}, {},
         {{"hidden", {}}, {"visible", {}}}},
        {"normalised repeats in one section list go",
         {{"hidden", {"ddddxxx.LyricsX:One line", "ddddxxx.LyricsX:Another line"}}}, {},
         {{"hidden", {"ddddxxx.LyricsX:One line"}}}},
        {"another key drops only exact repeats and keeps what a section lists",
         {{"other", {"com.a:A", "ddddxxx.LyricsX:One line", "ddddxxx.LyricsX:Another line", "com.a:A"}},
          {"visible", {"com.a:A"}}},
         {},
         {{"other", {"com.a:A", "ddddxxx.LyricsX:One line", "ddddxxx.LyricsX:Another line"}}, {"visible", {"com.a:A"}}}},
        {"every key stays, also one left empty", {{"alwaysHidden", {"com.a:com.a"}}, {"hidden", {}}}, {},
         {{"alwaysHidden", {}}, {"hidden", {}}}},
    };
    for (const LayoutFilterCase& test : cases) {
        EXPECT_EQ(profileItemIdentifiers(test.stored, test.excluding), test.kept) << test.name;
    }
}

}  // namespace
}  // namespace vell
