/*
 * Checks how a saved layout becomes a lookup and how items on the bar are compared with it. Saved
 * sections go through savedSectionsByIdentifier, which gives no answer for ambiguous entries;
 * sectionDivergence then derives a candidate's section from its frame and the dividers and asks
 * the lookup where it belongs. An item that can't be judged, such as an unsaved one or one lying
 * across a divider, counts as no divergence. The tests share two fixed dividers, and the x values
 * in the tables only make sense against those.
 */
#include "Vell/ItemManager/Layout/SavedLayoutDivergence.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vell::test {
namespace {

// A bar from the left: the always-hidden divider at 100 to 110, the hidden one at 300 to 310.
const Rect kDivergenceHiddenDivider = makeRect(300, 0, 10, 24);
// With both dividers in place an item is always-hidden when it ends by 100, hidden when it lies
// between 110 and 300, and visible when it starts at 310 or later.
const Rect kDivergenceAlwaysHiddenDivider = makeRect(100, 0, 10, 24);

// Each item is 20 wide, so x = 80 ends exactly at 100, while x = 295 reaches 315 and lies across
// the hidden divider.
DivergenceCandidate divergenceCandidate(const std::string& identifier, double x) {
    return {identifier, identifier, makeRect(x, 0, 20, 24)};
}

TEST(SavedLayoutDivergenceTest, TheBaseIdentifierEndsBeforeTheSecondColon) {
    EXPECT_EQ(savedLayoutBaseIdentifier("com.example.app:Clock:2"), "com.example.app:Clock");
    EXPECT_EQ(savedLayoutBaseIdentifier("com.example.app:Clock"), "com.example.app:Clock");
    EXPECT_EQ(savedLayoutBaseIdentifier("com.example.app::3"), "com.example.app:") << "empty pieces are kept";
    EXPECT_EQ(savedLayoutBaseIdentifier("loose"), "loose");
}

// The entries b:1 and b:2 agree on hidden, so their shared base also answers for b:7, which was
// not saved itself. An identifier saved under two sections gets no answer, rather than the first
// section found.
TEST(SavedLayoutDivergenceTest, TheLookupKeepsOnlyWhatIsSavedUnderExactlyOneSection) {
    const SavedSectionLookup lookup = savedSectionsByIdentifier({
        {"visible", {"com.example.app:a", "com.example.app:both"}},
        {"hidden", {"com.example.app:both", "com.example.app:b:1", "com.example.app:b:2"}},
        {"alwaysHidden", {"com.example.app:c:1"}},
        {"elsewhere", {"com.example.app:d"}},
    });

    EXPECT_EQ(lookup.section("com.example.app:a"), MenuBarSectionName::visible);
    EXPECT_EQ(lookup.section("com.example.app:both"), std::nullopt) << "saved under two sections";
    EXPECT_EQ(lookup.section("com.example.app:b:1"), MenuBarSectionName::hidden);
    EXPECT_EQ(lookup.section("com.example.app:b:7"), MenuBarSectionName::hidden) << "by its base identifier";
    EXPECT_EQ(lookup.section("com.example.app:c"), MenuBarSectionName::alwaysHidden);
    EXPECT_EQ(lookup.section("com.example.app:d"), std::nullopt) << "not a section key";
    EXPECT_TRUE(savedSectionsByIdentifier({{"elsewhere", {"com.example.app:d"}}}).isEmpty());
}

TEST(SavedLayoutDivergenceTest, ACandidateDivergesOnlyWhenItStandsWhollyInAnotherSectionThanTheSavedOne) {
    struct Case {
        std::string what;
        SectionOrder saved;
        double x;
        bool diverges;
        // The last three fields default to a bar with both dividers, nothing ejected and nothing
        // temporarily shown, so a row spells them out only when it departs from that.
        bool hasAlwaysHiddenDivider = true;
        // An ejected item still standing in the hidden section is not held against its saved
        // place: at 200 and saved visible it gives false, where the same row without the ejection
        // gives true. Back at 320 it is compared again, so saved hidden gives true.
        std::set<std::string> ejected = {};
        std::set<std::string> temporarilyShown = {};
    };
    const std::string item = "com.example.app:a";
    const std::vector<Case> cases = {
        {"visible where saved visible", {{"visible", {item}}}, 320, false},
        {"visible where saved hidden", {{"hidden", {item}}}, 320, true},
        {"at the hidden divider's right edge counts as visible", {{"hidden", {item}}}, 310, true},
        {"hidden where saved hidden", {{"hidden", {item}}}, 200, false},
        {"hidden where saved visible", {{"visible", {item}}}, 200, true},
        {"always-hidden where saved hidden", {{"hidden", {item}}}, 60, true},
        {"ending at the always-hidden divider's left edge is always-hidden", {{"alwaysHidden", {item}}}, 80, false},
        {"straddling the hidden divider", {{"visible", {item}}}, 295, false},
        {"straddling the always-hidden divider", {{"visible", {item}}}, 95, false},
        {"left of the hidden divider without an always-hidden one is hidden", {{"alwaysHidden", {item}}}, 60, true,
         false},
        {"an ejection waiting in the hidden section", {{"visible", {item}}}, 200, false, true, {item}},
        {"an ejection back in the visible section compares normally", {{"hidden", {item}}}, 320, true, true, {item}},
        {"a temporarily shown item", {{"hidden", {item}}}, 320, false, true, {}, {item}},
        {"saved under two sections", {{"visible", {item}}, {"hidden", {item}}}, 200, false},
        {"saved by its base identifier only", {{"hidden", {item + ":3"}}}, 320, true},
        {"not saved at all", {{"hidden", {"com.example.app:other"}}}, 320, false},
        {"an empty saved order", {}, 320, false},
        {"only keys that name no section", {{"elsewhere", {item}}}, 320, false},
    };
    for (const Case& c : cases) {
        const std::vector<DivergenceCandidate> candidates = {divergenceCandidate(item, c.x)};
        // Without this divider nothing can be always-hidden: the item from 60 to 80 then counts as
        // hidden and diverges from a saved alwaysHidden.
        const auto alwaysHidden = c.hasAlwaysHiddenDivider ? std::optional(kDivergenceAlwaysHiddenDivider) : std::nullopt;
        EXPECT_EQ(sectionDivergence(candidates, savedSectionsByIdentifier(c.saved), alwaysHidden, c.ejected,
                                    c.temporarilyShown, kDivergenceHiddenDivider),
                  c.diverges)
            << c.what;
    }
}

TEST(SavedLayoutDivergenceTest, TheFirstDivergingCandidateAnswersWhateverFollows) {
    const SavedSectionLookup lookup =
        savedSectionsByIdentifier({{"visible", {"com.example.app:a"}}, {"hidden", {"com.example.app:b"}}});
    // The first item covers 295 to 315 and so stands in no section. It has to be passed over
    // without ending the search, or the second one, saved hidden but visible at 400, would go
    // unreported.
    const std::vector<DivergenceCandidate> skippedThenDiverging = {divergenceCandidate("com.example.app:a", 295),
                                                                   divergenceCandidate("com.example.app:b", 400)};
    EXPECT_TRUE(sectionDivergence(skippedThenDiverging, lookup, std::nullopt, {}, {}, kDivergenceHiddenDivider));
    const std::vector<DivergenceCandidate> allInPlace = {divergenceCandidate("com.example.app:a", 400),
                                                         divergenceCandidate("com.example.app:b", 200)};
    EXPECT_FALSE(sectionDivergence(allInPlace, lookup, std::nullopt, {}, {}, kDivergenceHiddenDivider));
}

}  // namespace
}  // namespace vell::test
